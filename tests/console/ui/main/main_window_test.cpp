/*
 * Drives the main console window through its widgets, keys and scripted dialogs, then checks what
 * reaches the console core: output levels, the edited program, the play state and the settings
 * file. Each TEST_F gets a fresh window from MainWindowFixture. Its helpers faders(), console(),
 * Output, Key and ButtonWithText reach the fader panel, the core and the scripted operator port.
 * Dialogs answer only what a test has queued on port, so every save or open must queue its answers
 * before the key or click that opens the dialog. The last three tests build a CVxUSBDMXDlg by hand
 * to check start-up from a prepared settings file, the menu texts and the instance number in the
 * title.
 */
#include "console/ui/main/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "console/core/show/scene_time.h"
#include "console/ui/main/fader_panel.h"
#include "console/ui/main/scene_grid_view.h"
#include "console/ui/showlist/show_list_window.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// Adds to the shared fixture only a lookup of the grid's cell editor.
class MainWindowTest : public testing::MainWindowFixture {
 protected:
  // The grid's open cell editor; null when none is open.
  QWidget* CellEditor() const {
    // Only QLineEdit children of the grid viewport are searched, and one that is not visible is
    // passed over, so a hidden editor reads as none.
    for (auto* editor : window->grid()->viewport()->findChildren<QLineEdit*>()) {
      if (editor->isVisible()) return editor;
    }
    return nullptr;
  }
};

// On an empty folder, start-up writes Setting.ini with MAX_STEP 1000, picks the Black skin, puts
// instance 1 in the title and creates the TR-Chases folder. Page one then shows channels 1 to 32,
// each at level 0.
TEST_F(MainWindowTest, FirstStartWritesTheDefaultsAndShowsChannelsOneTo32) {
  ProfileFile settings(folder / "Setting.ini");
  EXPECT_EQ(settings.ReadString("SETUP", "MAX_STEP", ""), "1000");
  EXPECT_EQ(window->skin(), Skin::Black);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("TAVIR       DMX1"));
  EXPECT_EQ(faders().channelButton(0)->text(), QStringLiteral("1"));
  EXPECT_EQ(faders().channelButton(31)->text(), QStringLiteral("32"));
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("0"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "TR-Chases"));
}

// The fader runs upside down: slider value 0 is the top and gives level 255. One page step down
// from the top gives 250, so a page step is 5 levels.
TEST_F(MainWindowTest, DraggingFaderOneToTheTopGives255) {
  faders().fader(0)->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Output(0, 0), 255);
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("255"));
  EXPECT_EQ(faders().fader(0)->value(), 0) << "the top of the fader is full";
  faders().fader(0)->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Output(0, 0), 250);
}

// Page index 15 covers channels 481 to 512 at 32 per page. Setting the scroller straight to 481
// shows the same channels but leaves page 16 unchecked, because the scroller is not tied to a
// page.
TEST_F(MainWindowTest, PageSixteenAndTheScrollerShowTheLastChannels) {
  faders().pageButton(15)->click();
  EXPECT_EQ(faders().channelButton(0)->text(), QStringLiteral("481"));
  EXPECT_EQ(faders().channelButton(31)->text(), QStringLiteral("512"));
  faders().pageButton(0)->click();
  faders().channelScroller()->setValue(481);
  EXPECT_EQ(faders().channelButton(0)->text(), QStringLiteral("481"));
  EXPECT_FALSE(faders().pageButton(15)->isChecked()) << "the scroller leaves the page buttons";
}

// Page p covers 32p+1 to 32p+32. The first number is left-aligned in four characters: "1" gets
// three spaces, "33" and "97" two, "129" one.
TEST_F(MainWindowTest, PageButtonTexts) {
  const std::pair<int, const char*> cases[] = {{0, "1   32"},   {1, "33  64"},   {2, "65  96"},
                                               {3, "97  128"},  {4, "129 160"}, {15, "481 512"}};
  for (const auto& [page, text] : cases) EXPECT_EQ(faders().pageButton(page)->text(), QString::fromUtf8(text));
}

TEST_F(MainWindowTest, HoldingAChannelLabelFlashesTheChannel) {
  // On the inverted fader, slider position 225 gives level 30 (255 - 225).
  faders().fader(4)->setSliderPosition(225);
  faders().fader(4)->triggerAction(QAbstractSlider::SliderMove);
  ASSERT_EQ(Output(0, 4), 30);
  // Holding the channel button forces the channel to 255 on the output and the label. Releasing it
  // brings back the fader's 30.
  QTest::mousePress(faders().channelButton(4), Qt::LeftButton);
  EXPECT_EQ(Output(0, 4), 255);
  EXPECT_EQ(faders().levelLabel(4)->text(), QStringLiteral("255"));
  QTest::mouseRelease(faders().channelButton(4), Qt::LeftButton);
  EXPECT_EQ(Output(0, 4), 30);
  EXPECT_EQ(faders().levelLabel(4)->text(), QStringLiteral("30"));
}

TEST_F(MainWindowTest, SwitchingUniverseShowsUniverseTwoOnFadersAndGrid) {
  // A level written straight into universe 2's output must appear on the faders and in the grid
  // once that universe is chosen.
  console().show().outputUniverses()[1][0] = 99;
  console().editor().InsertScene();
  // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the test
  // emits it itself.
  faders().universeList()->setCurrentIndex(1);
  emit faders().universeList()->activated(1);
  EXPECT_EQ(console().show().currentUniverse, 1);
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("99"));
  const QModelIndex cell = window->grid()->model()->index(0, kFirstChannelColumn);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("99"));
}

// F2 inserts a scene, F3 deletes the selected row, F9 toggles blackout, Space plays and Esc stops.
// F2 is ignored while playing, so the count stays 1.
TEST_F(MainWindowTest, KeyboardTable) {
  Key(Qt::Key_F2);
  Key(Qt::Key_F2);
  EXPECT_EQ(console().editor().sceneCount(), 2);
  console().editor().SelectWholeRow(1);
  Key(Qt::Key_F3);
  EXPECT_EQ(console().editor().sceneCount(), 1);
  Key(Qt::Key_F9);
  EXPECT_TRUE(console().pump().blackout());
  Key(Qt::Key_F9);
  EXPECT_FALSE(console().pump().blackout());
  Key(Qt::Key_Space);
  EXPECT_FALSE(console().modes().IsStopped()) << "Space plays";
  Key(Qt::Key_F2);
  EXPECT_EQ(console().editor().sceneCount(), 1) << "F2 does nothing while playing";
  Key(Qt::Key_Escape);
  EXPECT_TRUE(console().modes().IsStopped()) << "Esc stops";
}

TEST_F(MainWindowTest, FileKeysOpenAndSaveThroughTheirDialogs) {
  console().editor().InsertScene();
  port.QueueSaveUniverses(2);
  // The queued name has no extension; the save writes keys.shw.
  port.QueueSaveFile(folder / "TR-Chases" / "keys");
  Key(Qt::Key_F8);
  EXPECT_EQ(port.LastMessage().text, "保存程序成功！");
  ASSERT_TRUE(std::filesystem::exists(folder / "TR-Chases" / "keys.shw"));

  console().editor().InsertScene();
  // A second scene and running playback make the open observable: it must stop playback and
  // replace the two scenes with the saved one.
  Key(Qt::Key_Space);
  ASSERT_TRUE(console().modes().IsPlaying());
  port.QueueOpenFile(folder / "TR-Chases" / "keys.shw");
  Key(Qt::Key_F5);
  EXPECT_TRUE(console().modes().IsStopped()) << "F5 stops playback before opening";
  EXPECT_EQ(console().editor().sceneCount(), 1) << "the saved one-scene program replaced the two scenes";
  // The port records each file request, so the open dialog's title can be checked.
  EXPECT_EQ(port.FileRequests().back().title, "打开场景序列程序");

  Key(Qt::Key_Space);
  Key(Qt::Key_F8);  // nothing while playing: no dialog is scripted, so one would fail the test
  Key(Qt::Key_Escape);
}

// Clicking the edit option turns grid editing on. A value set through the model is clamped (999
// shows as 255) and stays in the grid. It reaches the edited list only when the option is switched
// off again.
TEST_F(MainWindowTest, GridEditsReachTheProgramWhenEditingIsSwitchedOff) {
  console().editor().InsertScene();
  QAbstractButton* editOption = nullptr;
  for (auto* button : window->findChildren<QAbstractButton*>()) {
    if (button->text() == QStringLiteral("可双击编辑表格")) editOption = button;
  }
  ASSERT_NE(editOption, nullptr);
  editOption->click();
  QAbstractItemModel* model = window->grid()->model();
  const QModelIndex cell = model->index(0, kFirstChannelColumn + 4);
  EXPECT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
  EXPECT_TRUE(model->setData(cell, QStringLiteral("999"), Qt::EditRole));
  EXPECT_EQ(cell.data().toString(), QStringLiteral("255"));
  EXPECT_EQ(console().show().editedList().steps[0].levels[0][4], 0) << "not stored before the commit";
  editOption->click();
  // Events are run so that the commit requested by switching the option off has happened before
  // the level is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(console().show().editedList().steps[0].levels[0][4], 255);
}

// The menu texts depend on the selection and the clipboard; an empty QString stands for a
// separator. With row 2 selected, the scene-number column offers a copy item, a paste-insert item
// and play-from-here.
TEST_F(MainWindowTest, ContextMenusOfferTheCopyAndPasteItems) {
  console().editor().InsertScene();
  console().editor().InsertScene();
  console().editor().SelectWholeRow(1);
  EXPECT_EQ(window->grid()->ContextMenuTexts(kSceneNumberColumn),
            (QStringList{QStringLiteral("复制1行场景"), QString(), QStringLiteral("这前 粘贴插入0场景"),
                         QString(), QStringLiteral("从选中行步-->播放")}));
  // Rows 1 to 3 by channels 10 to 12 (kFirstChannelColumn + 9 to + 11) form a three-column
  // selection. Over a channel column it offers only the copy item.
  console().editor().SetSelection({1, kFirstChannelColumn + 9, 3, kFirstChannelColumn + 11});
  EXPECT_EQ(window->grid()->ContextMenuTexts(kFirstChannelColumn + 9),
            QStringList{QStringLiteral("复制3列通道")});
  // After those three columns are copied, a single selected column at channel 10 also offers a
  // three-channel paste-replace item and an edit item naming channel 10.
  console().editor().CopyColumns();
  console().editor().SetSelection({1, kFirstChannelColumn + 9, 3, kFirstChannelColumn + 9});
  EXPECT_EQ(window->grid()->ContextMenuTexts(kFirstChannelColumn + 9),
            (QStringList{QStringLiteral("复制1列通道"), QString(), QStringLiteral("粘贴替换3通道"),
                         QStringLiteral("编辑第10通道")}));
  // playState is set directly, so the menu suppression is checked without starting playback. It is
  // then put back to Stopped.
  console().modes().playState = PlayState::Playing;
  EXPECT_TRUE(window->grid()->ContextMenuTexts(kSceneNumberColumn).isEmpty()) << "no menu while playing";
  console().modes().playState = PlayState::Stopped;
}

// SetSkin both stores the skin name in Setting.ini and switches the style sheet to that skin's
// colour.
TEST_F(MainWindowTest, SkinsAreStored) {
  window->SetSkin(Skin::Green);
  EXPECT_EQ(ProfileFile(folder / "Setting.ini").ReadString("SETUP", "Skin", ""), "GREEN");
  EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("#ccff99")));
}

TEST_F(MainWindowTest, TheStatusBoxShowsModelSerialAndTimeOnLinesOfTheirOwn) {
  auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("statusText"));
  ASSERT_NE(box, nullptr);
  device.SetIdentity("HALDOR-1024T", "HD1024T-000001", 0x0102);
  // The poll tick reads the fake device's identity, and the box fills later. The test therefore
  // waits for three blocks: model with version, serial, and a line starting with " (".
  console().statusPoll().Tick(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->document()->blockCount() == 3; }, testing::kWaitMs))
      << box->toPlainText().toStdString();
  const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(lines[0], QStringLiteral("型号:HALDOR-1024T V1.2"));
  EXPECT_EQ(lines[1], QStringLiteral("SN:HD1024T-000001"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral(" ("))) << lines[2].toStdString();
  // No carriage return may survive in the text, and the viewport must be tall enough for all three
  // lines.
  EXPECT_FALSE(box->toPlainText().contains(QLatin1Char('\r')));
  EXPECT_GE(box->viewport()->height(), 3 * box->fontMetrics().lineSpacing()) << "all three lines show";
}

// C minimises the window, and the status record learns of it as well.
TEST_F(MainWindowTest, CMinimisesTheWindow) {
  ASSERT_FALSE(window->isMinimized());
  Key(Qt::Key_C);
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(console().status().windowMinimised) << "the status poll knows the window is minimised";
}

// W must act as a click of the show-list button. The counter sees exactly one click, the show-list
// window opens while the main window stays visible, and the port records no event.
TEST_F(MainWindowTest, WShowsTheShowListAsItsButtonDoes) {
  QAbstractButton* showList = ButtonWithText(QStringLiteral("播控列表"));
  ASSERT_NE(showList, nullptr);
  ASSERT_TRUE(showList->isEnabled());
  ASSERT_FALSE(window->showListWindow()->isVisible()) << "made at start-up, shown on demand";
  int clicks = 0;
  // The window is the connection's context, so the lambda is dropped along with the window.
  QObject::connect(showList, &QAbstractButton::clicked, window.get(), [&clicks] { ++clicks; });
  Key(Qt::Key_W);
  EXPECT_EQ(clicks, 1) << "W stands for the button";
  EXPECT_TRUE(window->showListWindow()->isVisible());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(port.Events().empty());
}

// Opening a program resets the current universe to the first. The test saves two universes, moves
// to universe 2 through the list and then opens. The list and faders must show universe 1 again,
// and a fader move must drive universe 1 only.
TEST_F(MainWindowTest, OpeningAProgramShowsTheFirstUniverseOnTheListAndTheFaders) {
  console().show().outputUniverses()[0][0] = 11;
  console().show().outputUniverses()[1][0] = 22;
  console().editor().InsertScene();
  port.QueueSaveUniverses(2);
  port.QueueSaveFile(folder / "TR-Chases" / "two");
  Key(Qt::Key_F8);
  ASSERT_TRUE(std::filesystem::exists(folder / "TR-Chases" / "two.shw"));

  // Key_Down on the list picks the next universe the way a user does, which also emits the signals
  // setCurrentIndex would not.
  QTest::keyClick(faders().universeList(), Qt::Key_Down);
  ASSERT_EQ(console().show().currentUniverse, 1);
  ASSERT_EQ(faders().levelLabel(0)->text(), QStringLiteral("22"));

  port.QueueOpenFile(folder / "TR-Chases" / "two.shw");
  QTest::mouseClick(ButtonWithText(QStringLiteral("打开程序")), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(console().show().currentUniverse, 0);
  EXPECT_EQ(faders().universeList()->currentText(), QStringLiteral("1"));
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("11")) << "the faders show universe 1's levels";
  faders().fader(1)->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Output(0, 1), 255);
  EXPECT_EQ(Output(1, 1), 0);

  // A fixture tool that brings universe 2 into view goes the same way.
  faders().ShowChannelsOf(1, 0);
  // Universe index 1 appears as "2" on the list, and the labels take universe 2's level 22.
  EXPECT_EQ(faders().universeList()->currentText(), QStringLiteral("2"));
  EXPECT_EQ(faders().levelLabel(0)->text(), QStringLiteral("22"));
}

// Four ways of stopping must each leave Play enabled and Pause and Stop disabled. The same
// two-scene program is replayed in every round.
TEST_F(MainWindowTest, EveryStopLeavesPlayEnabledAndPauseAndStopDisabled) {
  QAbstractButton* play = ButtonWithText(QStringLiteral("播放场景"));
  QAbstractButton* pause = ButtonWithText(QStringLiteral("暂停"));
  QAbstractButton* stop = ButtonWithText(QStringLiteral("停止"));
  ASSERT_TRUE(play && pause && stop);
  // The shortest times, so the end of the program comes well within the wait on a loaded machine.
  console().editor().SetSelectedHold(HoldListTexts().front());
  console().editor().SetSelectedFade(FadeListTexts().front());
  console().editor().InsertScene();
  console().editor().InsertScene();
  struct Case {
    const char* how;
    std::function<void()> stopIt;
  };
  const std::vector<Case> cases = {
      {"button", [&] { QTest::mouseClick(stop, Qt::LeftButton); }},
      {"Esc", [&] { Key(Qt::Key_Escape); }},
      {"external stop", [&] { window->ExternalCommand("stop"); }},
      {"end of the program", [&] {
         // The loop button is clicked before the wait and again after it. The program can then end
         // by itself, and the next case starts with the button as it was.
         ButtonWithText(QStringLiteral("循环播放"))->click();
         ASSERT_TRUE(QTest::qWaitFor([&] { return console().modes().IsStopped(); }, testing::kWaitMs));
         ButtonWithText(QStringLiteral("循环播放"))->click();
       }},
  };
  for (const Case& c : cases) {
    // Events are run after Play so the button states have followed the play state before Pause is
    // checked.
    QTest::mouseClick(play, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pause->isEnabled()) << c.how;
    c.stopIt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(console().modes().IsStopped()) << c.how;
    EXPECT_TRUE(play->isEnabled()) << c.how;
    EXPECT_FALSE(pause->isEnabled()) << c.how;
    EXPECT_FALSE(stop->isEnabled()) << c.how;
    // Clicking the disabled Pause must not change the stopped state.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_TRUE(console().modes().IsStopped()) << c.how << ": Pause cannot be pressed while stopped";
  }
}

// The counter is found by its starting text "0 /0" and shows current step over step count. Two F2
// presses give "1 /2". Opening a saved three-step program after NewProgram gives "1 /3".
TEST_F(MainWindowTest, TheStepCounterFollowsTheProgramsSteps) {
  QLabel* counter = nullptr;
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("0 /0")) counter = label;
  }
  ASSERT_NE(counter, nullptr);
  Key(Qt::Key_F2);
  Key(Qt::Key_F2);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter->text(), QStringLiteral("1 /2"));

  Key(Qt::Key_F2);
  port.QueueSaveUniverses(1);
  port.QueueSaveFile(folder / "TR-Chases" / "three");
  Key(Qt::Key_F8);
  console().editor().NewProgram();
  port.QueueOpenFile(folder / "TR-Chases" / "three.shw");
  Key(Qt::Key_F5);
  QCoreApplication::processEvents();
  EXPECT_EQ(counter->text(), QStringLiteral("1 /3"));
}

// While a cell editor is open, the edit option refuses to switch off: it stays checked, grid
// editing stays on, and a message with an empty caption is shown. The typed 77 is not stored yet.
// Once a click on another cell closes the editor, the option goes off and 77 is committed.
TEST_F(MainWindowTest, TheEditOptionStaysOnWhileACellEditorIsOpen) {
  console().editor().InsertScene();
  QAbstractButton* editOption = ButtonWithText(QStringLiteral("可双击编辑表格"));
  ASSERT_NE(editOption, nullptr);
  QTest::mouseClick(editOption, Qt::LeftButton);
  ASSERT_TRUE(console().modes().gridEditMode.load());

  SceneGridView* grid = window->grid();
  const QPoint cell = grid->visualRect(grid->model()->index(0, kFirstChannelColumn + 4)).center();
  // A click, then a double-click and a release on the same cell, open its editor.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
  ASSERT_TRUE(grid->IsEditingCell());
  QTest::keyClicks(CellEditor(), QStringLiteral("77"));

  QTest::mouseClick(editOption, Qt::LeftButton);
  EXPECT_TRUE(editOption->isChecked());
  EXPECT_TRUE(console().modes().gridEditMode.load());
  EXPECT_EQ(port.LastMessage().text, "请先退出表格编辑！");
  EXPECT_EQ(port.LastMessage().caption, "");
  EXPECT_TRUE(grid->IsEditingCell()) << "the cell editor stays open";
  QCoreApplication::processEvents();
  EXPECT_EQ(console().show().editedList().steps[0].levels[0][4], 0) << "nothing stored yet";

  // Leaving the cell closes the editor; now the option goes off and stores the level.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, kFirstChannelColumn + 6)).center());
  ASSERT_FALSE(grid->IsEditingCell());
  QTest::mouseClick(editOption, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(editOption->isChecked());
  EXPECT_EQ(console().show().editedList().steps[0].levels[0][4], 77);
}

// With a cell selected but no editor open, Space on the grid starts playback and opens no editor.
// With an editor open, C is typed into it, so the window is not minimised.
TEST_F(MainWindowTest, SpaceCAndWActOnTheGridUnlessACellEditorIsOpen) {
  console().editor().InsertScene();
  ButtonWithText(QStringLiteral("可双击编辑表格"))->click();
  SceneGridView* grid = window->grid();
  const QPoint cell = grid->visualRect(grid->model()->index(0, kFirstChannelColumn)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_TRUE(console().modes().IsPlaying()) << "Space plays from the grid";
  EXPECT_FALSE(grid->IsEditingCell());
  Key(Qt::Key_Escape);
  QCoreApplication::processEvents();

  ButtonWithText(QStringLiteral("可双击编辑表格"))->click();  // Play switched the option off
  ASSERT_TRUE(console().modes().gridEditMode.load());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
  ASSERT_TRUE(grid->IsEditingCell());
  QTest::keyClick(CellEditor(), Qt::Key_C);
  EXPECT_FALSE(window->isMinimized()) << "the letter goes to the open cell editor";
  EXPECT_TRUE(console().modes().IsStopped());
}

}  // namespace
}  // namespace tavir

namespace tavir {
namespace {

// A prepared Setting.ini must be read but not rewritten: the skin comes from Skin=GREEN, and the
// file text is unchanged afterwards. The check box found by its text must be unchecked.
TEST(MainWindowStart, StartingWritesNoSettingItOnlyReads) {
  testing::TempDir folder;
  const std::string settings =
      "[SETUP]\nMAX_STEP=2000\nSkin=GREEN\nSETBAR=FALSE\nENPAUSESCENE=FALSE\nWINDOWSIZE=0\n";
  testing::WriteText(folder / "Setting.ini", settings);
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  // The window is built by hand so that the settings file already exists when the constructor
  // runs. The third argument is the instance number, as the title test shows.
  CVxUSBDMXDlg window(folder.path(), device, 1, &port);
  window.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.skin(), Skin::Green);
  EXPECT_EQ(testing::ReadText(folder / "Setting.ini"), settings);
  for (auto* box : window.findChildren<QAbstractButton*>()) {
    if (box->text() == QStringLiteral("播放时推杆同步显示")) {
      EXPECT_FALSE(box->isChecked());
    }
  }
  window.ExitWithoutQuestion();
}

TEST(MainWindowMenus, WorkModeItems) {
  testing::TempDir folder;
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  CVxUSBDMXDlg window(folder.path(), device, 1, &port);
  QStringList texts;
  // Every QAction text is collected with its mnemonic and tab-separated shortcut, so the two
  // work-mode items are matched in full.
  for (auto* action : window.findChildren<QAction*>()) texts << action->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("DMX控台输出模式(&O)\tCtrl+O")));
  EXPECT_TRUE(texts.contains(QStringLiteral("接收DMX输入模式(&I)\tCtrl+I")));
  window.ExitWithoutQuestion();
}

// The third constructor argument appears right after DMX in the title, so instance 2 gives DMX2.
TEST(MainWindowInstances, ASecondConsoleCarriesItsNumberInTheTitle) {
  testing::TempDir folder;
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  CVxUSBDMXDlg window(folder.path(), device, 2, &port);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("TAVIR       DMX2"));
  window.ExitWithoutQuestion();
}

}  // namespace
}  // namespace tavir
