// The scene grid under the real mouse: presses, drags and releases on the cells and the header at
// their rectangles, as an operator makes them.

#include "console/ui/main/scene_grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "console/ui/main/fader_panel.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// Channel 1 sits in kFirstChannelColumn, so channel 10 is kFirstChannelColumn + 9.
int ColumnOfChannel(int channel) { return kFirstChannelColumn + channel - 1; }

// Turns model cells and header sections into points on the grid's viewport or header, and plays
// mouse gestures at those points.
class SceneGridViewTest : public testing::MainWindowFixture {
 protected:
  SceneGridView& grid() { return *window->grid(); }
  QWidget* cells() { return grid().viewport(); }
  QHeaderView* header() { return grid().horizontalHeader(); }

  void AddScenes(int count) {
    for (int i = 0; i < count; ++i) console().editor().InsertScene();
    // Events are run so the grid has caught up with the new rows before any cell rectangle is
    // taken.
    QCoreApplication::processEvents();
  }
  QPoint Cell(int modelRow, int column) {
    // visualRect already accounts for scrolling, so the centre hits the cell where it is drawn
    // now.
    return grid().visualRect(grid().model()->index(modelRow, column)).center();
  }
  QPoint HeaderSection(int column) {
    // The centre is taken from the section's scrolled position plus half its width, in the header
    // viewport's coordinates.
    return {header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2, header()->height() / 2};
  }
  // The column drawn right after the fixed ones.
  int FirstChannelColumnShown() {
    int fixedWidth = 0;
    for (int c = 0; c < kFixedColumns; ++c) fixedWidth += grid().columnWidth(c);
    // The frozen columns' widths are summed, then the header is asked which column is drawn one
    // pixel past them. That is the first channel column in view.
    return header()->logicalIndexAt(fixedWidth + 1);
  }
  void Click(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(target, Qt::LeftButton, modifiers, at);
  }
  // Presses at the first point, moves over the others and releases at the last; each point is
  // taken when the mouse gets there, as the grid may scroll under it.
  void Drag(QWidget* target, const std::vector<std::function<QPoint()>>& path) {
    // Each point function is called only when the mouse reaches that point, so scrolling caused by
    // earlier moves is included.
    QTest::mousePress(target, Qt::LeftButton, {}, path.front()());
    for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(target, path[i]());
    QTest::mouseRelease(target, Qt::LeftButton, {}, path.back()());
  }
  std::vector<std::function<QPoint()>> SceneNumbers(std::initializer_list<int> modelRows) {
    std::vector<std::function<QPoint()>> path;
    for (int row : modelRows) path.push_back([this, row] { return Cell(row, kSceneNumberColumn); });
    return path;
  }
  std::vector<std::function<QPoint()>> ChannelHeaders(std::initializer_list<int> channels) {
    std::vector<std::function<QPoint()>> path;
    for (int channel : channels) path.push_back([this, channel] { return HeaderSection(ColumnOfChannel(channel)); });
    return path;
  }
  void ChoosePage(int page) {
    // On the text: the button takes clicks on its indicator and label only.
    QAbstractButton* button = faders().pageButton(page);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  }
  // Right press and release at `at`; returns the texts of the menu that opened (separators as empty
  // texts), after triggering the item `trigger` when given. Empty when no menu opened.
  QStringList RightClickMenu(QWidget* target, QPoint at, const QString& trigger = {}) {
    QStringList texts;
    // The timer fires from the next event loop that runs, including one a menu opens during the
    // press or release. It records the texts, closes the menu and only then triggers the chosen
    // item.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // No active popup means no menu opened, and the texts stay empty.
      if (menu == nullptr) return;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QString() : action->text());
        if (!trigger.isEmpty() && action->text() == trigger) chosen = action;
      }
      // The menu is closed before the trigger, so the action runs with no popup open.
      menu->close();
      if (chosen != nullptr) chosen->trigger();
    });
    QTest::mousePress(target, Qt::RightButton, {}, at);
    QTest::mouseRelease(target, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    return texts;
  }
  const GridSelection& Selection() { return console().editor().selection(); }
};

// Page p must show channel 32p+1 first (page 15 gives 481), while the scene number, time point and
// fade columns keep their place at the left.
TEST_F(SceneGridViewTest, FixedColumnsStayWhileThePagesShowTheirFirstChannel) {
  for (int page : {2, 15, 0, 7}) {
    ChoosePage(page);
    EXPECT_EQ(FirstChannelColumnShown(), ColumnOfChannel(32 * page + 1)) << "page " << page + 1;
    EXPECT_EQ(header()->logicalIndexAt(1), kSceneNumberColumn);
    EXPECT_EQ(header()->logicalIndexAt(HeaderSection(kTimePointColumn).x()), kTimePointColumn);
    EXPECT_EQ(grid().columnAt(Cell(0, kFadeColumn).x()), kFadeColumn) << "the time columns stay in place";
  }
  // Scroller value 101 brings channel 101 to the first channel position.
  faders().channelScroller()->setValue(101);
  EXPECT_EQ(FirstChannelColumnShown(), ColumnOfChannel(101)) << "the channel scroller moves the grid as well";
}

TEST_F(SceneGridViewTest, TheGridsScrollBarIsTheChannelPosition) {
  QScrollBar* bar = grid().horizontalScrollBar();
  // Two single steps move the view from channel 1 to channel 3, so one step is one channel column.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(FirstChannelColumnShown(), ColumnOfChannel(3));
  EXPECT_EQ(header()->logicalIndexAt(1), kSceneNumberColumn);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // The maximum must reach FaderBank::kLastFirstChannel, or the last page's first channel could
  // not be brought to the front.
  EXPECT_GE(bar->maximum(), FaderBank::kLastFirstChannel) << "the last page stays reachable";
  EXPECT_EQ(header()->logicalIndexAt(1), kSceneNumberColumn);
}

// The test chooses page 3 (channel 65 first) and scrolls a page away. A left click on any fixed
// cell or the fade header must scroll back so channel 65 is first again. A click on a channel cell
// must leave the scroll alone.
TEST_F(SceneGridViewTest, ALeftClickOnTheFixedColumnsRealignsWithTheFaders) {
  AddScenes(2);
  ChoosePage(2);
  const int aligned = ColumnOfChannel(65);
  struct Case {
    const char* where;
    std::function<void()> click;
  };
  const std::vector<Case> cases = {
      {"hold cell", [&] { Click(cells(), Cell(0, kHoldColumn)); }},
      {"time point cell", [&] { Click(cells(), Cell(1, kTimePointColumn)); }},
      {"scene number", [&] { Click(cells(), Cell(1, kSceneNumberColumn)); }},
      {"fade header", [&] { Click(header()->viewport(), HeaderSection(kFadeColumn)); }},
  };
  for (const Case& c : cases) {
    // Each round scrolls away first, and the ASSERT_NE makes sure the realignment is actually
    // needed.
    grid().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_NE(FirstChannelColumnShown(), aligned);
    c.click();
    EXPECT_EQ(FirstChannelColumnShown(), aligned) << c.where;
  }
  grid().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int shown = FirstChannelColumnShown();
  Click(cells(), Cell(0, shown + 2));
  EXPECT_EQ(FirstChannelColumnShown(), shown) << "a click on a channel cell leaves the channel position";
}

TEST_F(SceneGridViewTest, PagingSurvivesInsertedScenes) {
  ChoosePage(3);
  AddScenes(3);
  // Page 4 starts at channel 97, and inserting rows must not reset the horizontal position.
  EXPECT_EQ(FirstChannelColumnShown(), ColumnOfChannel(97));
}

// Selection rows are 1-based while Cell takes model rows, so a click on model row 1 selects row 2.
// Shift-click on model row 3 extends to row 4, keeps row 2 as the anchor and spans every channel
// column. A drag from model row 4 up to 2 anchors row 5 and ends at row 3.
TEST_F(SceneGridViewTest, SceneNumbersSelectWholeRowsByClickShiftClickAndDrag) {
  AddScenes(6);
  Click(cells(), Cell(1, kSceneNumberColumn));
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::OneRow);
  EXPECT_EQ(Selection().row, 2);

  Click(cells(), Cell(3, kSceneNumberColumn), Qt::ShiftModifier);
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::SeveralRows);
  EXPECT_EQ(Selection().row, 2) << "the first row selected stays the anchor";
  EXPECT_EQ(Selection().rowSel, 4);
  EXPECT_EQ(Selection().FirstColumn(), kFirstChannelColumn);
  EXPECT_EQ(Selection().LastColumn(), kLastChannelColumn);

  Drag(cells(), SceneNumbers({4, 3, 2}));
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::SeveralRows);
  EXPECT_EQ(Selection().row, 5);
  EXPECT_EQ(Selection().rowSel, 3);

  // Over the scene numbers, three selected rows give the copy item for three rows, a separator and
  // play-from-here.
  EXPECT_EQ(RightClickMenu(cells(), Cell(3, kSceneNumberColumn)),
            (QStringList{QStringLiteral("复制3行场景"), QString(), QStringLiteral("从选中行步-->播放")}));
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::SeveralRows) << "a right press keeps the rows";
  EXPECT_EQ(Selection().row, 5);
  EXPECT_EQ(Selection().rowSel, 3);
  EXPECT_EQ(RightClickMenu(header()->viewport(), HeaderSection(kSceneNumberColumn)).value(0),
            QStringLiteral("复制3行场景"))
      << "the scene-number header offers the row menu too";
  EXPECT_TRUE(RightClickMenu(cells(), Cell(3, kHoldColumn)).isEmpty()) << "no menu over the hold cells";
}

// A header click on channel 10 selects that one column, and shift-click on 12 extends it to
// 10..12. A drag from 14 back to 12 anchors 14, and FirstRow 1 shows the columns span from the
// first row.
TEST_F(SceneGridViewTest, ChannelHeadersSelectWholeColumnsByClickShiftClickAndDrag) {
  AddScenes(3);
  Click(header()->viewport(), HeaderSection(ColumnOfChannel(10)));
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::OneColumn);
  EXPECT_EQ(Selection().col, ColumnOfChannel(10));

  Click(header()->viewport(), HeaderSection(ColumnOfChannel(12)), Qt::ShiftModifier);
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::SeveralColumns);
  EXPECT_EQ(Selection().col, ColumnOfChannel(10));
  EXPECT_EQ(Selection().colSel, ColumnOfChannel(12));
  EXPECT_EQ(RightClickMenu(header()->viewport(), HeaderSection(ColumnOfChannel(11))),
            QStringList{QStringLiteral("复制3列通道")});

  Drag(header()->viewport(), ChannelHeaders({14, 13, 12}));
  EXPECT_EQ(console().editor().selectionKind(), SelectionKind::SeveralColumns);
  EXPECT_EQ(Selection().col, ColumnOfChannel(14)) << "the anchor is the column pressed first";
  EXPECT_EQ(Selection().colSel, ColumnOfChannel(12));
  EXPECT_EQ(Selection().FirstRow(), 1);

  // A right click on a channel cell opens no menu and leaves the column selection as it was.
  EXPECT_TRUE(RightClickMenu(cells(), Cell(0, ColumnOfChannel(13))).isEmpty())
      << "the column menu belongs to the header";
  EXPECT_EQ(Selection().col, ColumnOfChannel(14)) << "a right press keeps the columns";
}

// Channels 10 to 12 of universe 1 get levels 10, 11 and 12 before the scenes are inserted, so both
// scenes hold those levels. The three copied columns are pasted onto a selection starting at
// channel 20. They fill channels 20 to 22 (indices 19 to 21), and channel 23 stays 0.
TEST_F(SceneGridViewTest, AColumnPasteStartsAtTheFirstSelectedColumn) {
  // Element i of the output array is channel i + 1, and the cast matches its byte type.
  for (int channel = 10; channel <= 12; ++channel) console().show().outputUniverses()[0][channel - 1] = static_cast<std::uint8_t>(channel);
  AddScenes(2);
  Drag(header()->viewport(), ChannelHeaders({10, 11, 12}));
  EXPECT_EQ(Selection().col, ColumnOfChannel(10));
  RightClickMenu(header()->viewport(), HeaderSection(ColumnOfChannel(12)), QStringLiteral("复制3列通道"));
  ASSERT_EQ(console().editor().columnClipboard().columnCount, 3);

  Drag(header()->viewport(), ChannelHeaders({20, 21}));
  const QStringList menu =
      RightClickMenu(header()->viewport(), HeaderSection(ColumnOfChannel(21)), QStringLiteral("粘贴替换3通道"));
  ASSERT_TRUE(menu.contains(QStringLiteral("粘贴替换3通道"))) << menu.join(u'|').toStdString();
  QCoreApplication::processEvents();  // the commit the paste requested
  // steps[1] is the second scene and levels[0] is universe 1, which is where the paste landed.
  const auto& levels = console().show().editedList().steps[1].levels[0];
  EXPECT_EQ(levels[19], 10);
  EXPECT_EQ(levels[20], 11);
  EXPECT_EQ(levels[21], 12);
  EXPECT_EQ(levels[22], 0);
}

// Page 2 shows channel 33 first. Left from it moves the current cell to channel 32 and scrolls one
// column, so 32 becomes the first shown while the fixed columns stay at the left.
TEST_F(SceneGridViewTest, KeyboardMovesPageTheChannelColumns) {
  AddScenes(1);
  ChoosePage(1);
  Click(cells(), Cell(0, ColumnOfChannel(33)));
  ASSERT_EQ(grid().currentIndex().column(), ColumnOfChannel(33));
  QTest::keyClick(&grid(), Qt::Key_Left);
  EXPECT_EQ(grid().currentIndex().column(), ColumnOfChannel(32)) << "left of the first shown channel is the one before";
  EXPECT_EQ(FirstChannelColumnShown(), ColumnOfChannel(32));
  EXPECT_EQ(header()->logicalIndexAt(1), kSceneNumberColumn);
}

// A wheel event anywhere over the window scrolls the grid rows by 3 per 120-unit notch. A negative
// delta moves the top row down and a positive one back up, giving tops 3, 6, 9, 6, 3. The fader
// under the wheel must stay where it was and the scene must not change.
TEST_F(SceneGridViewTest, TheWheelScrollsTheGridFromAnywhereOverTheWindow) {
  AddScenes(60);
  console().editor().SelectWholeRow(1);
  QScrollBar* rows = grid().verticalScrollBar();
  // The rows start at the top, so the expected tops count from 0.
  rows->setValue(0);
  // With fadersEditScene on, a fader that did take the wheel would write into the scene, and the
  // last checks would catch it.
  console().modes().fadersEditScene = true;
  const int faderBefore = faders().fader(0)->value();
  struct Case {
    const char* where;
    QWidget* target;
    int delta;
    int expectedTop;
  };
  const std::vector<Case> cases = {
      {"fader 1, towards the operator", faders().fader(0), -120, 3},
      {"grid cells", cells(), -120, 6},
      {"page buttons", faders().pageButton(0), -120, 9},
      {"grid header, away", header()->viewport(), 120, 6},
      {"master fader, away", faders().masterFader(), 120, 3},
  };
  for (const Case& c : cases) {
    const QPoint at = c.target->rect().center();
    // angleDelta is in eighths of a degree, so 120 is one standard wheel notch.
    QWheelEvent wheel(at, c.target->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(c.target, &wheel);
    EXPECT_EQ(rows->value(), c.expectedTop) << c.where;
  }
  EXPECT_EQ(faders().fader(0)->value(), faderBefore) << "the fader does not take the wheel";
  EXPECT_EQ(Output(0, 0), 0);
  EXPECT_EQ(console().show().editedList().steps[0].levels[0][0], 0) << "nothing written into the scene";
}

}  // namespace
}  // namespace tavir
