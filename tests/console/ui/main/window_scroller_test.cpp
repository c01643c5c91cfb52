#include "console/ui/main/window_scroller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>

#include "common/profile_file.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

TEST(WindowScrollPosition, EachScrollCodeMovesByItsUnits) {
  struct Case {
    int current;
    QAbstractSlider::SliderAction action;
    int dragged;
    int expected;
  };
  const Case cases[] = {
      {10, QAbstractSlider::SliderSingleStepAdd, 0, 11}, {10, QAbstractSlider::SliderSingleStepSub, 0, 9},
      {0, QAbstractSlider::SliderSingleStepSub, 0, 0},   {80, QAbstractSlider::SliderSingleStepAdd, 0, 80},
      {10, QAbstractSlider::SliderPageStepAdd, 0, 15},   {10, QAbstractSlider::SliderPageStepSub, 0, 5},
      {3, QAbstractSlider::SliderPageStepSub, 0, 0},     {78, QAbstractSlider::SliderPageStepAdd, 0, 80},
      {10, QAbstractSlider::SliderMove, 37, 37},         {10, QAbstractSlider::SliderMove, 95, 80},
      {40, QAbstractSlider::SliderToMinimum, 0, 0},      {40, QAbstractSlider::SliderToMaximum, 0, 80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextWindowScrollPosition(c.current, c.action, c.dragged), c.expected)
        << "from " << c.current << " action " << c.action;
  }
}

class ResizableModeTest : public testing::MainWindowFixture {
 protected:
  WindowScroller& scroller() { return *window->scroller(); }
  std::string WindowSizeSetting() {
    return ProfileFile(folder / "Setting.ini").ReadString("SETUP", "WINDOWSIZE", "");
  }
};

TEST_F(ResizableModeTest, FixedAtFirstStart) {
  EXPECT_FALSE(scroller().verticalBar()->isVisible());
  EXPECT_FALSE(scroller().horizontalBar()->isVisible());
  EXPECT_EQ(scroller().contents()->pos(), QPoint(0, 0));
}

TEST_F(ResizableModeTest, ResizableModeScrollsTheContentsTenPixelsPerUnit) {
  QAction* resizable = MenuItem(QStringLiteral("可调窗体(&S)"));
  ASSERT_NE(resizable, nullptr);
  resizable->trigger();
  EXPECT_EQ(WindowSizeSetting(), "1");
  for (QScrollBar* bar : {scroller().verticalBar(), scroller().horizontalBar()}) {
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 80);
    EXPECT_EQ(bar->pageStep(), 50);
  }
  QWidget* contents = scroller().contents();
  QScrollBar* vertical = scroller().verticalBar();
  QScrollBar* horizontal = scroller().horizontalBar();

  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(contents->pos(), QPoint(0, -10));
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(vertical->value(), 6) << "a page is five units";
  EXPECT_EQ(contents->pos(), QPoint(0, -60));
  horizontal->setSliderPosition(33);  // dragging the thumb
  EXPECT_EQ(contents->pos(), QPoint(-330, -60));
  horizontal->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(contents->pos(), QPoint(-280, -60));
  vertical->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(contents->pos(), QPoint(-280, -800));
  horizontal->triggerAction(QAbstractSlider::SliderToMinimum);
  vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(contents->pos(), QPoint(0, -750));
}

TEST_F(ResizableModeTest, FixedModeTakesEffectAtTheNextStart) {
  MenuItem(QStringLiteral("固定窗体(&L)"))->trigger();
  EXPECT_TRUE(port.Messages().empty()) << "already fixed: nothing";
  MenuItem(QStringLiteral("可调窗体(&S)"))->trigger();
  MenuItem(QStringLiteral("固定窗体(&L)"))->trigger();
  EXPECT_EQ(WindowSizeSetting(), "0");
  EXPECT_EQ(port.LastMessage().text, "下次打开窗体 生效 !");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  EXPECT_TRUE(scroller().verticalBar()->isVisible()) << "the scroll bars stay until the next start";
}

TEST_F(ResizableModeTest, FixedModeGoesByTheModeInForceNotByTheFile) {
  ASSERT_TRUE(ProfileFile(folder / "Setting.ini").WriteString("SETUP", "WINDOWSIZE", "1").ok());
  MenuItem(QStringLiteral("固定窗体(&L)"))->trigger();
  EXPECT_TRUE(port.Messages().empty()) << "the window is fixed now, whatever the file says";
  EXPECT_EQ(WindowSizeSetting(), "1");
}

TEST(ResizableModeAtStart, TheStoredSettingGivesTheScrollBarsAtOnce) {
  testing::TempDir folder;
  testing::WriteText(folder / "Setting.ini", "[SETUP]\nWINDOWSIZE=1\n");
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  CVxUSBDMXDlg window(folder.path(), device, 1, &port);
  window.show();
  EXPECT_TRUE(window.scroller()->scrollBarsEnabled());
  EXPECT_TRUE(window.scroller()->verticalBar()->isVisible());
  EXPECT_TRUE(window.scroller()->horizontalBar()->isVisible());
  window.ExitWithoutQuestion();
}

TEST_F(ResizableModeTest, TheFrameCanBeDraggedSmallerThanItsContents) {
  window->resize(300, 260);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(300, 260));
  EXPECT_GT(scroller().contents()->width(), 300) << "the contents keep the room they need";
  window->resize(100, 100);
  EXPECT_EQ(window->size(), QSize(280, 250));
}

}  // namespace
}  // namespace tavir
