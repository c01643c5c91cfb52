#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <map>
#include <thread>
#include <vector>

#include "console/ui/main/fader_panel.h"
#include "console/ui/main/frame_pacer.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// Longer than any test: only the test's own EndPeriod calls end a frame period.
constexpr int kHourMs = 3'600'000;

// Counts the paint events of the widgets it watches.
class PaintCounts : public QObject {
 public:
  void Watch(QWidget* widget) {
    counts_[widget] = 0;
    widget->installEventFilter(this);
  }
  int operator[](QWidget* widget) const { return counts_.at(widget); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
    return false;
  }

 private:
  std::map<QWidget*, int> counts_;
};

class FaderFramesTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->faderFrames().SetPeriodMs(kHourMs);
    Settle();
  }
  // Lets the window deliver what is queued, paints included.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // A program whose channel 1 fades 0 -> 100 -> 200 -> 50 (0.1 s fades, no holds) while channel 32
  // of the first page stays at 0 throughout.
  void LoadChannelOneProgram() {
    const std::uint8_t levels[] = {100, 200, 50};
    std::vector<SceneStep> steps(std::size(levels));
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i] = SceneStep{};
      steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
      steps[i].fadeTime = 10;
      steps[i].levels[0][0] = levels[i];
    }
    console().editor().LoadProgram(steps);
  }
  // Clicks the window's check box `text` off when it is on.
  void Untick(const QString& text) {
    QCheckBox* found = nullptr;
    for (auto* box : window->findChildren<QCheckBox*>()) {
      if (box->text() == text) found = box;
    }
    ASSERT_NE(found, nullptr) << text.toStdString();
    if (found->isChecked()) QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(6, found->height() / 2));
  }
  void PlayToTheEndWithoutLoop() {
    Untick(QStringLiteral("循环播放"));
    ASSERT_FALSE(console().engine().loopEnabled());
    Key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return console().modes().IsStopped(); }, testing::kWaitMs));
    Settle();
  }
};

TEST_F(FaderFramesTest, PlaybackRefreshesWithinAPeriodGiveOneShowingAndTheLastLevelsShow) {
  LoadChannelOneProgram();
  PaintCounts paints;
  for (int i : {0, 31}) {
    paints.Watch(faders().fader(i));
    paints.Watch(faders().levelLabel(i));
  }
  PlayToTheEndWithoutLoop();

  // Hundreds of refresh requests during the fades: the first was shown at once, the rest are owed.
  EXPECT_TRUE(window->faderFrames().showOwed());
  EXPECT_LE(paints[faders().fader(0)], 1);
  EXPECT_LE(paints[faders().levelLabel(0)], 1);

  window->faderFrames().EndPeriod();
  Settle();
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("50")) << "the last level shows";
  EXPECT_EQ(faders().fader(0)->value(), 255 - 50);
  EXPECT_GE(paints[faders().fader(0)], 1);
  EXPECT_LE(paints[faders().fader(0)], 2) << "one repaint per period for a fader whose level changed";
  EXPECT_LE(paints[faders().levelLabel(0)], 2);
  EXPECT_EQ(paints[faders().fader(31)], 0) << "a fader whose level stayed the same is not repainted";
  EXPECT_EQ(paints[faders().levelLabel(31)], 0);

  window->faderFrames().EndPeriod();
  EXPECT_FALSE(window->faderFrames().periodRunning()) << "nothing more to show: the timer rests";
}

TEST_F(FaderFramesTest, MovingOneFaderRepaintsThatFaderAndNotTheOthers) {
  QScrollBar* moved = faders().fader(0);
  PaintCounts paints;
  for (int i : {0, 5}) {
    paints.Watch(faders().fader(i));
    paints.Watch(faders().levelLabel(i));
  }
  // The fader stands at level 0, its handle at the bottom: a click above the handle pages it up.
  QTest::mouseClick(moved, Qt::LeftButton, {}, QPoint(moved->width() / 2, moved->height() / 3));
  Settle();
  EXPECT_EQ(Output(0, 0), 5);
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("5"));
  EXPECT_GE(paints[moved], 1);
  EXPECT_GE(paints[faders().levelLabel(0)], 1);
  EXPECT_EQ(paints[faders().fader(5)], 0);
  EXPECT_EQ(paints[faders().levelLabel(5)], 0);
}

// How many pixels of `image` are clearly red, as the skin draws values.
int RedPixels(const QImage& image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
    }
  }
  return red;
}

TEST_F(FaderFramesTest, LevelNumbersDrawTheirTextRedOnWhiteAndFollowTheFader) {
  QLabel* label = faders().levelLabel(0);
  const QImage before = label->grab().toImage();
  EXPECT_EQ(before.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_GT(RedPixels(before), 5) << "the number is drawn";

  QScrollBar* fader = faders().fader(0);
  QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, fader->height() / 3));
  Settle();
  ASSERT_EQ(label->text(), QStringLiteral("5"));
  const QImage after = label->grab().toImage();
  EXPECT_NE(after, before) << "the new number is drawn";
  EXPECT_EQ(after.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_GT(RedPixels(after), 5);
  // Drawn centred: the red of a one-digit number lies in the middle third.
  int left = after.width();
  int right = 0;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (after.pixelColor(x, y).red() > 200 && after.pixelColor(x, y).green() < 120) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_GT(left, after.width() / 4);
  EXPECT_LT(right, after.width() * 3 / 4);
}

TEST_F(FaderFramesTest, WithFadersNotFollowingTheyStandStillAndShowTheLevelsAfterStop) {
  LoadChannelOneProgram();
  Untick(QStringLiteral("播放时推杆同步显示"));
  ASSERT_FALSE(console().engine().fadersFollow());
  PlayToTheEndWithoutLoop();
  window->faderFrames().EndPeriod();
  Settle();
  // The engine's last refresh comes after the stop, which the faders always follow.
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("50"));
}

// Request and EndPeriod sequences and how often the pacer shows.
TEST(FramePacer, ShowsAtOnceAfterAQuietSpellAndOnceAPeriodAfterThat) {
  struct Case {
    const char* steps;  // R a request, E the end of a period
    int shows;
    bool running;
  };
  const Case cases[] = {
      {"R", 1, true},      {"RRR", 1, true},     {"RRRE", 2, true}, {"RRREE", 2, false},
      {"RE", 1, false},    {"RER", 2, true},     {"RRERRE", 3, true}, {"E", 0, false},
  };
  for (const Case& c : cases) {
    int shows = 0;
    FramePacer pacer([&] { ++shows; }, nullptr);
    pacer.SetPeriodMs(kHourMs);
    for (const char* step = c.steps; *step != '\0'; ++step) {
      if (*step == 'R') {
        pacer.Request();
      } else {
        pacer.EndPeriod();
      }
    }
    EXPECT_EQ(shows, c.shows) << c.steps;
    EXPECT_EQ(pacer.periodRunning(), c.running) << c.steps;
  }
}

// Counts the queued calls that reach the object it watches.
class QueuedCalls : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

TEST(FramePacer, RequestsFromAnotherThreadPostNothingWhileAPeriodRunsAndOneCallAfterAQuietSpell) {
  int shows = 0;
  FramePacer pacer([&] { ++shows; }, nullptr);
  pacer.SetPeriodMs(kHourMs);
  QueuedCalls calls;
  pacer.installEventFilter(&calls);
  const auto requestFromEngine = [&] {
    std::thread engine([&] {
      for (int i = 0; i < 1000; ++i) pacer.Request();
    });
    engine.join();
    QCoreApplication::processEvents();
  };

  pacer.Request();
  ASSERT_EQ(shows, 1);
  requestFromEngine();
  EXPECT_EQ(calls.count, 0) << "a running period gathers requests without waking the window thread";
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(pacer.showOwed());
  pacer.EndPeriod();
  EXPECT_EQ(shows, 2);
  pacer.EndPeriod();
  EXPECT_FALSE(pacer.periodRunning());

  requestFromEngine();
  EXPECT_EQ(calls.count, 1) << "after a quiet spell one queued call carries all the requests";
  EXPECT_EQ(shows, 3);
  EXPECT_TRUE(pacer.periodRunning());
  EXPECT_FALSE(pacer.showOwed());
}

}  // namespace
}  // namespace tavir
