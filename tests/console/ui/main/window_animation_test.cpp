#include "console/ui/main/window_animation.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using testing::kWaitMs;

class WindowClosingTest : public testing::MainWindowFixture {
 protected:
  bool ShutdownRan() const { return std::filesystem::exists(folder / "TR-Chases" / "Scene_ChVal.dmx"); }
};

TEST_F(WindowClosingTest, NoKeepsTheWindowOpen) {
  port.QueueAsk(false);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"请先保存编辑过的程序，再关闭！是否关闭程序？"});
  EXPECT_EQ(port.Events().back().caption, window->windowTitle().toStdString());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->animation().running());
  EXPECT_FALSE(ShutdownRan());
}

// The close box with the real timings: the question, Stop, the wait, the shrinking window, then the
// window goes and the shutdown runs.
TEST_F(WindowClosingTest, YesStopsShrinksAndShutsDown) {
  window->animation().SetDurations(WindowAnimation::kOpeningMs, WindowAnimation::kClosingMs);
  console().editor().InsertScene();
  console().engine().Play();
  ASSERT_TRUE(console().modes().IsPlaying());
  const QRect before = window->geometry();

  port.QueueAsk(true);
  window->close();
  EXPECT_TRUE(console().modes().IsStopped()) << "Stop comes first";
  EXPECT_TRUE(window->isVisible()) << "the window is still there while it shrinks";
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->animation().running(); }, kWaitMs));
  int smallestWidth = before.width();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (window->isVisible()) smallestWidth = std::min(smallestWidth, window->width());
        return !window->isVisible();
      },
      kWaitMs));
  EXPECT_LT(smallestWidth, before.width()) << "the window shrank before it went";
  EXPECT_TRUE(ShutdownRan());

  window->close();  // a second close of a closed window asks nothing
  EXPECT_EQ(port.Questions().size(), 1u);
}

TEST_F(WindowClosingTest, ACloseWhileClosingDoesNotAskAgain) {
  window->animation().SetDurations(WindowAnimation::kOpeningMs, WindowAnimation::kClosingMs);
  port.QueueAsk(true);
  window->close();
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kWaitMs));
  EXPECT_EQ(port.Questions().size(), 1u);
  EXPECT_TRUE(ShutdownRan());
}

TEST_F(WindowClosingTest, ExitAndSignalsCloseAtOnceWithoutAnimation) {
  window->animation().SetDurations(WindowAnimation::kOpeningMs, WindowAnimation::kClosingMs);
  const QRect before = window->geometry();
  window->ExitWithoutQuestion();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->animation().running());
  EXPECT_EQ(window->geometry(), before);
  EXPECT_TRUE(port.Questions().empty());
  EXPECT_TRUE(ShutdownRan());
}

TEST_F(WindowClosingTest, ExitDuringTheClosingAnimationEndsIt) {
  window->animation().SetDurations(WindowAnimation::kOpeningMs, WindowAnimation::kClosingMs);
  port.QueueAsk(true);
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->animation().running(); }, kWaitMs));
  window->ExitWithoutQuestion();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->animation().running());
  EXPECT_TRUE(ShutdownRan());
}

// How far a window system may move a window to keep its frame on the screen.
constexpr int kFrameBorderPx = 4;

TEST(WindowOpening, GrowsFromTheCentreToTheCentredWindow) {
  testing::TempDir folder;
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  CVxUSBDMXDlg window(folder.path(), device, 1, &port);
  window.ShowOpening();
  EXPECT_TRUE(window.isVisible());
  const QRect area = window.screen()->availableGeometry();
  const QRect target = window.animation().openedGeometry();
  EXPECT_EQ(target.size(), CVxUSBDMXDlg::kOpeningSize.boundedTo(area.size()));
  EXPECT_LE(std::abs(target.center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(target.center().y() - area.center().y()), 1);
  EXPECT_TRUE(window.animation().running());
  EXPECT_LT(window.width(), target.width()) << "it starts small";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.animation().running(); }, kWaitMs));
  // The window system may still be applying the last frames, and may shift a window a frame
  // border's width to keep its frame on the screen: the window ends at its full size, centred.
  const auto settled = [&] {
    const QRect now = window.geometry();
    return now.size() == target.size() &&
           std::abs(now.center().x() - target.center().x()) <= kFrameBorderPx &&
           std::abs(now.center().y() - target.center().y()) <= kFrameBorderPx;
  };
  EXPECT_TRUE(QTest::qWaitFor(settled, kWaitMs))
      << window.geometry().x() << "," << window.geometry().y() << " " << window.geometry().width() << "x"
      << window.geometry().height();
  EXPECT_EQ(window.minimumSize(), QSize(280, 250)) << "the frame's smallest size is back after the animation";
  window.ExitWithoutQuestion();
}

TEST(WindowAnimationGeometry, CentredRectKeepsTheCentre) {
  struct Case {
    QRect around;
    QSize size;
    QRect expected;
  };
  const Case cases[] = {
      {QRect(0, 0, 1366, 768), QSize(1366, 740), QRect(0, 14, 1366, 740)},
      {QRect(0, 0, 800, 600), QSize(1, 1), QRect(399, 299, 1, 1)},
      {QRect(100, 50, 300, 200), QSize(100, 100), QRect(200, 100, 100, 100)},
  };
  for (const Case& c : cases) EXPECT_EQ(CentredRect(c.around, c.size), c.expected) << c.around.x();
}

}  // namespace
}  // namespace tavir
