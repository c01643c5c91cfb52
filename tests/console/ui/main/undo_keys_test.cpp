// Undo and redo from the keyboard and the edit menu, on edits made with the mouse and keys.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "console/ui/main/scene_grid_view.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

constexpr int kChannel5 = kFirstChannelColumn + 4;

class UndoKeysTest : public testing::MainWindowFixture {
 protected:
  SceneGridView& grid() { return *window->grid(); }
  QPoint Cell(int gridRow, int column) {
    return grid().visualRect(grid().model()->index(gridRow - 1, column)).center();
  }
  // What the grid shows: the scene count and the channel-5 texts of the scene rows.
  QStringList Column5() {
    QCoreApplication::processEvents();
    QStringList texts;
    for (int row = 1; row <= console().editor().sceneCount(); ++row)
      texts << grid().model()->index(row - 1, kChannel5).data().toString();
    return texts;
  }
  void ClickSceneNumber(int gridRow) {
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, Cell(gridRow, kSceneNumberColumn));
  }
  void ChooseFromRowMenu(int gridRow, const QString& item) {
    QTimer::singleShot(0, [item] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions())
        if (action->text() == item) chosen = action;
      menu->close();
      ASSERT_NE(chosen, nullptr) << item.toStdString();
      chosen->trigger();
    });
    QTest::mousePress(grid().viewport(), Qt::RightButton, {}, Cell(gridRow, kSceneNumberColumn));
    QTest::mouseRelease(grid().viewport(), Qt::RightButton, {}, Cell(gridRow, kSceneNumberColumn));
    QCoreApplication::processEvents();
  }
  void TypeIntoCell(int gridRow, int column, const QString& text) {
    QAbstractButton* editOption = ButtonWithText(QStringLiteral("可双击编辑表格"));
    QTest::mouseClick(editOption, Qt::LeftButton);
    ASSERT_TRUE(console().modes().gridEditMode.load());
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, Cell(gridRow, column));
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, Cell(gridRow, column));
    QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, Cell(gridRow, column));
    ASSERT_TRUE(grid().IsEditingCell());
    QLineEdit* cellEditor = nullptr;
    for (auto* lineEdit : grid().viewport()->findChildren<QLineEdit*>())
      if (lineEdit->isVisible()) cellEditor = lineEdit;
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClicks(cellEditor, text);
    // Leaving the cell and switching editing off commits the typed level.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, Cell(gridRow, column + 2));
    QTest::mouseClick(editOption, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // Shortcuts go to the active window only; the offscreen platform leaves none active after a popup.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(&grid(), key, modifiers);
  }
  QAction* EditMenuItem(const QString& startingWith) {
    for (QAction* action : EditMenu()->actions())
      if (action->text().startsWith(startingWith)) return action;
    return nullptr;
  }
  QMenu* EditMenu() {
    for (QAction* action : window->menuBar()->actions())
      if (action->text() == QStringLiteral("编辑(&E)")) return action->menu();
    return nullptr;
  }
  // Opens the edit menu from the menu bar and clicks the item, as the operator does.
  void ClickEditMenuItem(QAction* item) {
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(EditMenu()->menuAction()).center());
    ASSERT_TRUE(EditMenu()->isVisible());
    QTest::mouseClick(EditMenu(), Qt::LeftButton, {}, EditMenu()->actionGeometry(item).center());
    QCoreApplication::processEvents();
  }
};

TEST_F(UndoKeysTest, EditInsertPasteThenThreeUndosAndTwoRedosShowTheRightTexts) {
  ASSERT_NE(EditMenu(), nullptr);
  QAction* undo = EditMenuItem(QStringLiteral("撤销"));
  QAction* redo = EditMenuItem(QStringLiteral("重做"));
  ASSERT_TRUE(undo && redo);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  Key(Qt::Key_F2);
  Key(Qt::Key_F2);
  ASSERT_EQ(Column5(), (QStringList{"0", "0"}));
  TypeIntoCell(1, kChannel5, QStringLiteral("77"));
  ASSERT_EQ(Column5(), (QStringList{"77", "0"}));
  EXPECT_EQ(undo->text(), QStringLiteral("撤销 修改通道值"));

  ClickSceneNumber(2);
  QTest::mouseClick(ButtonWithText(QStringLiteral("插入场景")), Qt::LeftButton);
  ASSERT_EQ(Column5(), (QStringList{"77", "0", "0"}));

  ClickSceneNumber(1);
  ChooseFromRowMenu(1, QStringLiteral("复制1行场景"));
  ClickSceneNumber(3);
  ChooseFromRowMenu(3, QStringLiteral("这前 粘贴插入1场景"));
  ASSERT_EQ(Column5(), (QStringList{"77", "0", "77", "0"}));
  EXPECT_EQ(undo->text(), QStringLiteral("撤销 粘贴插入场景"));
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Column5(), (QStringList{"77", "0", "0"}));
  EXPECT_EQ(console().editor().SelectedRow(), 3) << "the selection returns to where the paste was";
  EXPECT_EQ(redo->text(), QStringLiteral("重做 粘贴插入场景"));
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Column5(), (QStringList{"77", "0"}));
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Column5(), (QStringList{"0", "0"}));
  EXPECT_EQ(undo->text(), QStringLiteral("撤销 插入场景"));
  EXPECT_EQ(redo->text(), QStringLiteral("重做 修改通道值"));

  Press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Column5(), (QStringList{"77", "0"}));
  Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Column5(), (QStringList{"77", "0", "0"}));
  EXPECT_EQ(redo->text(), QStringLiteral("重做 粘贴插入场景"));

  ClickEditMenuItem(redo);
  EXPECT_EQ(Column5(), (QStringList{"77", "0", "77", "0"}));
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(redo->text(), QStringLiteral("重做 "));
}

TEST_F(UndoKeysTest, UndoIsRefusedWhilePlayingWithTheEditsMessage) {
  Key(Qt::Key_F2);
  Key(Qt::Key_F2);
  Key(Qt::Key_Space);
  ASSERT_TRUE(console().modes().IsPlaying());
  port.Clear();
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"请先停止播放！"});
  EXPECT_EQ(console().editor().sceneCount(), 2);
  Key(Qt::Key_Escape);
  QCoreApplication::processEvents();
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Column5(), QStringList{"0"});
}

}  // namespace
}  // namespace tavir
