/*
 * Exercises the fixture patch window and its add window through the main window's menus, buttons
 * and fields. A scripted operator port records messages and file requests and supplies the chosen
 * file paths. SetUp writes an 8-channel library model before the main window is built. The tests
 * then add, remove and move fixtures and check the patch, the rows of the patch list, and the
 * fader labels, icons and colour marks. A further test starts the library editor program and
 * checks its working folder.
 */
#include "console/ui/fixture_patch_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>

#include "common/fixture_library_file.h"
#include "console/ui/add_fixture_window.h"
#include "console/ui/fader_panel.h"
#include "console/ui/fixture_menus.h"
#include "console/ui/main_window.h"
#include "tests/console/ui/main_window_fixture.h"

namespace tavir {
namespace {

using testing::TempDir;

// The channel descriptions in channel order. The tests compare fader labels against them, so entry
// k must match kIcons[k].
const char* const kDescriptions[] = {"Pan", "Tilt", "PanF", "TiltF", "Col", "Gobo", "Shut", "Dim"};
constexpr ChannelIcon kIcons[] = {ChannelIcon::XAxis,  ChannelIcon::YAxis,        ChannelIcon::XFine,
                                  ChannelIcon::YFine,  ChannelIcon::ColourWheel1, ChannelIcon::GoboWheel1,
                                  ChannelIcon::Strobe, ChannelIcon::Dimmer};

// An 8-channel moving head, written to the library folder as "Spot8.trt".
void WriteSpot8(const std::filesystem::path& workingFolder) {
  FixtureType spot;
  spot.channelCount = 8;
  spot.xChannel = 1;
  spot.yChannel = 2;
  for (std::size_t k = 0; k < 8; ++k) {
    spot.channelDescriptions[k] = kDescriptions[k];
    spot.channelIcons[k] = kIcons[k];
  }
  spot.name = "Spot8";
  std::filesystem::create_directories(LibraryFolder(workingFolder));
  // ASSERT inside a void helper returns only from this helper, so a failed save does not stop
  // SetUp.
  ASSERT_TRUE(SaveFixtureLibrary(LibraryFilePath(workingFolder, "Spot8"), spot));
}

class FixturePatchWindowTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    // The model is written before the base SetUp builds the main window.
    WriteSpot8(folder.path());
    MainWindowFixture::SetUp();
  }

  // A fader's channel label shows the patched channel's description, or the channel number when no
  // fixture covers it.
  QString Label(int fader) { return faders().channelText(fader)->text(); }

  // Fails rather than triggers when the item is missing or disabled, since a disabled action's
  // trigger would do nothing.
  void Menu(const QString& text) {
    QAction* action = MenuItem(text);
    ASSERT_NE(action, nullptr) << "no menu item " << text.toStdString();
    ASSERT_TRUE(action->isEnabled()) << text.toStdString();
    action->trigger();
  }

  FixturePatchWindow* OpenPatchWindow() {
    Menu(QStringLiteral("添加/移除灯具"));
    auto* patchWindow = window->findChild<FixturePatchWindow*>();
    EXPECT_NE(patchWindow, nullptr);
    if (patchWindow != nullptr) {
      EXPECT_TRUE(patchWindow->isVisible());
    }
    return patchWindow;
  }

  static void Click(FixturePatchWindow* patchWindow, const char* text) {
    // Buttons of the patch window are found by their text.
    QPushButton* button = patchWindow->button(QString::fromUtf8(text));
    ASSERT_NE(button, nullptr) << text;
    button->click();
  }

  static void Type(QLineEdit* field, const QString& text) {
    // Selecting all first makes the typed text replace the field's content instead of being added
    // to it.
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  // Chooses the library model and opens the add fixture window.
  static AddFixtureWindow* OpenAddWindow(FixturePatchWindow* patchWindow) {
    // The model must be selected in the library tree before the add button is pressed. Without a
    // selection only a message appears, as the first test shows.
    const auto items = patchWindow->libraryTree()->findItems(QStringLiteral("Spot8"), Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1);
    if (items.isEmpty()) return nullptr;
    patchWindow->libraryTree()->setCurrentItem(items.front());
    Click(patchWindow, "添加--->");
    AddFixtureWindow* add = patchWindow->addWindow();
    EXPECT_NE(add, nullptr);
    if (add != nullptr) {
      EXPECT_TRUE(add->isVisible());
    }
    return add;
  }

  // Adds `count` Spot8 fixtures through the windows and closes the add/remove window.
  void AddSpots(int count) {
    FixturePatchWindow* patchWindow = OpenPatchWindow();
    ASSERT_NE(patchWindow, nullptr);
    AddFixtureWindow* add = OpenAddWindow(patchWindow);
    ASSERT_NE(add, nullptr);
    Type(add->countField(), QString::number(count));
    add->addButton()->click();
    // The fader labels follow the patch only once the window closes, so the helper closes it.
    Click(patchWindow, "关闭");
  }

  QString Row(FixturePatchWindow* patchWindow, int row, int column) {
    // Cells of unused rows read as an empty QString.
    return patchWindow->patchList()->model()->index(row, column).data().toString();
  }
};

TEST_F(FixturePatchWindowTest, ThreeFixturesAreListedAndLabelTheFadersWhenTheWindowCloses) {
  FixturePatchWindow* patchWindow = OpenPatchWindow();
  ASSERT_NE(patchWindow, nullptr);
  // The list has a row for every one of 1024 slots, patched or not.
  EXPECT_EQ(patchWindow->patchList()->model()->rowCount(), 1024);
  EXPECT_EQ(patchWindow->libraryTree()->topLevelItemCount(), 1);

  // With no model selected, add shows a message and opens no add window.
  Click(patchWindow, "添加--->");
  EXPECT_EQ(port.LastMessage().text, "你还没选中灯具，请先选中1种灯具！");
  EXPECT_EQ(port.LastMessage().caption, "");
  EXPECT_EQ(patchWindow->addWindow(), nullptr);

  AddFixtureWindow* add = OpenAddWindow(patchWindow);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->windowTitle(), QStringLiteral("添加灯具"));
  // The add window opens with count 1, universe 1 and start address 1.
  EXPECT_EQ(add->countField()->text(), QStringLiteral("1"));
  EXPECT_EQ(add->universeField()->text(), QStringLiteral("1"));
  EXPECT_EQ(add->startField()->text(), QStringLiteral("1"));
  Type(add->countField(), QStringLiteral("3"));
  add->addButton()->click();
  EXPECT_FALSE(add->isVisible());
  EXPECT_EQ(console().patch().patchedCount(), 3);
  // Three 8-channel fixtures from address 1 take 1-8, 9-16 and 17-24 of universe 1, and the second
  // column numbers and names each one.
  const QString added[3][2] = {{"1:1-8", "1-Spot8"}, {"1:9-16", "2-Spot8"}, {"1:17-24", "3-Spot8"}};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Row(patchWindow, row, 0), added[row][0]);
    EXPECT_EQ(Row(patchWindow, row, 1), added[row][1]);
    EXPECT_EQ(Row(patchWindow, row, 2), QString());
  }
  EXPECT_EQ(Row(patchWindow, 3, 0), QString());
  // Fader 0 still shows its channel number while the window is open.
  EXPECT_EQ(Label(0), QStringLiteral("1")) << "labels wait for the window to close";

  Click(patchWindow, "关闭");
  EXPECT_FALSE(patchWindow->isVisible());
  // After closing, faders 0 to 23 carry the descriptions. Channel 25, at fader 24, has no fixture
  // and shows its number.
  for (int fixture = 0; fixture < 3; ++fixture) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Label(fixture * 8 + k), QString::fromUtf8(kDescriptions[k]));
  }
  EXPECT_EQ(Label(24), QStringLiteral("25"));
  EXPECT_EQ(console().faders().ChannelIcon(0), static_cast<std::uint16_t>(ChannelIcon::XAxis));
  EXPECT_EQ(console().faders().ChannelIcon(7), static_cast<std::uint16_t>(ChannelIcon::Dimmer));
  // Neighbouring fixtures carry different colour marks; channels of no fixture carry none.
  EXPECT_FALSE(faders().fader(0)->styleSheet().isEmpty());
  // The marks alternate: the first and third fixtures share one, the second has another, and
  // unpatched channels have none.
  EXPECT_NE(faders().fader(0)->styleSheet(), faders().fader(8)->styleSheet());
  EXPECT_EQ(faders().fader(0)->styleSheet(), faders().fader(16)->styleSheet());
  EXPECT_TRUE(faders().fader(24)->styleSheet().isEmpty());

  // Shown again, the rows read as the refilled list writes them and the next add follows on.
  ASSERT_EQ(OpenPatchWindow(), patchWindow);
  // Refilled on showing, the address column is written in another format from the one the add step
  // wrote.
  const char* const listed[] = {"1U:1~8", "1U:9~16", "1U:17~24"};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Row(patchWindow, row, 0), QString::fromUtf8(listed[row]));
  ASSERT_EQ(OpenAddWindow(patchWindow), add);
  // The start field moves on to 25, the address after the last patched channel, and the count
  // keeps the 3 typed before.
  EXPECT_EQ(add->startField()->text(), QStringLiteral("25"));
  EXPECT_EQ(add->countField()->text(), QStringLiteral("3"));

  // A model saved meanwhile appears when the list is refreshed, not before.
  std::filesystem::copy_file(LibraryFilePath(folder.path(), "Spot8"), LibraryFilePath(folder.path(), "Wash"));
  // A model saved under a new name only appears after a refresh.
  EXPECT_EQ(patchWindow->libraryTree()->topLevelItemCount(), 1);
  Click(patchWindow, "刷新列表");
  EXPECT_EQ(patchWindow->libraryTree()->topLevelItemCount(), 2);
  EXPECT_EQ(patchWindow->libraryTree()->findItems(QStringLiteral("Wash"), Qt::MatchExactly).size(), 1);
}

TEST_F(FixturePatchWindowTest, RemovingAndMovingAFixtureRelabelsTheFaders) {
  AddSpots(3);
  FixturePatchWindow* patchWindow = OpenPatchWindow();
  ASSERT_NE(patchWindow, nullptr);

  patchWindow->patchList()->selectRow(1);
  // Selecting the second fixture puts its start address, 9, in the address field.
  EXPECT_EQ(patchWindow->addressField()->text(), QStringLiteral("9"));
  Click(patchWindow, "<---移除");
  EXPECT_EQ(console().patch().patchedCount(), 2);
  EXPECT_EQ(Row(patchWindow, 1, 0), QString());
  EXPECT_EQ(Row(patchWindow, 1, 1), QString());
  // Removal relabels the faders at once, without closing the window; fader 16 still belongs to the
  // third fixture.
  EXPECT_EQ(Label(8), QStringLiteral("9")) << "the removed fixture's channels show their numbers at once";
  EXPECT_EQ(Label(16), QStringLiteral("Pan"));

  patchWindow->patchList()->selectRow(0);
  // Moving the first fixture to 101 clears the labels of channels 1 to 8 once the window closes.
  Type(patchWindow->addressField(), QStringLiteral("101"));
  Click(patchWindow, "更改");
  EXPECT_EQ(Row(patchWindow, 0, 0), QStringLiteral("1U:101~108"));
  EXPECT_EQ(console().patch().slot(0).startAddress, 101);
  Click(patchWindow, "关闭");
  EXPECT_EQ(Label(0), QStringLiteral("1"));
  EXPECT_EQ(Label(16), QStringLiteral("Pan"));
  // Scrolling to 101 puts channel 101 on the first fader, where the moved fixture's descriptions
  // now appear; channel 109 beyond it has none.
  faders().channelScroller()->setValue(101);
  ASSERT_EQ(faders().channelButton(0)->text(), QStringLiteral("101"));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Label(k), QString::fromUtf8(kDescriptions[k]));
  EXPECT_EQ(Label(8), QStringLiteral("109"));

  // Adding again fills the freed slot first.
  AddSpots(1);
  // The slot freed by the removal is filled before a new one.
  EXPECT_EQ(console().patch().slot(1).used, 1);
  EXPECT_EQ(console().patch().patchedCount(), 3);
}

TEST_F(FixturePatchWindowTest, NumberFieldsReplaceWhatIsOutOfRange) {
  FixturePatchWindow* patchWindow = OpenPatchWindow();
  ASSERT_NE(patchWindow, nullptr);
  AddFixtureWindow* add = OpenAddWindow(patchWindow);
  ASSERT_NE(add, nullptr);

  struct Case {
    const char* field;
    const char* typed;
    const char* shown;
  };
  // Count and address take 1 to 512, start takes 1 to 512 (505 among them), and universe takes 1
  // to 2. Anything out of range or not a number is replaced by 1 as it is typed.
  const Case cases[] = {
      {"count", "0", "1"},       {"count", "abc", "1"},  {"count", "513", "1"},   {"count", "512", "512"},
      {"start", "0", "1"},       {"start", "513", "1"},  {"start", "505", "505"}, {"universe", "3", "1"},
      {"universe", "2", "2"},    {"universe", "0", "1"}, {"address", "0", "1"},   {"address", "513", "1"},
      {"address", "512", "512"}, {"address", "x", "1"},
  };
  for (const Case& c : cases) {
    const std::string name = c.field;
    QLineEdit* field = name == "count"      ? add->countField()
                       : name == "start"    ? add->startField()
                       : name == "universe" ? add->universeField()
                                            : patchWindow->addressField();
    Type(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field->text(), QString::fromUtf8(c.shown)) << c.field << " typed " << c.typed;
  }
  // Values accepted by the fields reach the patch at once: the last count, 512, and universe 1's
  // last start, 505.
  EXPECT_EQ(console().patch().addCount(), 512);
  EXPECT_EQ(console().patch().nextAddress(0), 505);

  // The universe arrows switch the start field to that universe's next address.
  Type(add->startField(), QStringLiteral("40"));
  add->universeUp()->click();
  EXPECT_EQ(add->universeField()->text(), QStringLiteral("2"));
  EXPECT_EQ(add->startField()->text(), QStringLiteral("1"));
  add->universeDown()->click();
  EXPECT_EQ(add->universeField()->text(), QStringLiteral("1"));
  EXPECT_EQ(add->startField()->text(), QStringLiteral("40"));
  // The count is 512 from the cases above, so up leaves it there.
  add->countUp()->click();
  EXPECT_EQ(add->countField()->text(), QStringLiteral("512")) << "the count stops at 512";
  Type(add->countField(), QStringLiteral("1"));
  add->countDown()->click();
  EXPECT_EQ(add->countField()->text(), QStringLiteral("1")) << "and at 1";
  add->autoCreateGroup()->setChecked(true);
  EXPECT_TRUE(console().patch().autoCreateGroup());

  // Two fixtures in universe 2 from 505: one fits, the second finds no room.
  add->universeUp()->click();
  Type(add->startField(), QStringLiteral("505"));
  Type(add->countField(), QStringLiteral("2"));
  add->addButton()->click();
  EXPECT_EQ(port.LastMessage().text, "灯具过多了哦！");
  EXPECT_EQ(port.LastMessage().caption, "信息提示");
  EXPECT_EQ(Row(patchWindow, 0, 0), QStringLiteral("2:505-512"));
  EXPECT_EQ(console().patch().patchedCount(), 1);
}

TEST_F(FixturePatchWindowTest, AVenueIsSavedClearedAndReopenedThroughTheMenu) {
  AddSpots(3);
  const std::filesystem::path chases = folder / "TR-Chases";
  // The queued path has no extension; the save adds .ltr.
  port.QueueSaveFile(chases / "hall");
  Menu(QStringLiteral("保存场地灯具配置"));
  const std::filesystem::path saved = chases / "hall.ltr";
  ASSERT_TRUE(std::filesystem::exists(saved));
  ASSERT_FALSE(port.FileRequests().empty());
  EXPECT_EQ(port.FileRequests().back().title, "保存场地");
  EXPECT_EQ(port.FileRequests().back().filter, "保存场地(*.ltr)|*.ltr||");
  EXPECT_TRUE(port.FileRequests().back().askBeforeOverwrite);
  // The saved venue's path is written to the folder's Setting.ini.
  EXPECT_EQ(ProfileFile(folder / "Setting.ini").ReadString("SETUP", "LOACTIONFILE", ""), saved.string());

  // A new venue clears the patch, labels and colour marks at once.
  Menu(QStringLiteral("新建场地"));
  EXPECT_EQ(console().patch().patchedCount(), 0);
  EXPECT_EQ(Label(0), QStringLiteral("1"));
  EXPECT_TRUE(faders().fader(0)->styleSheet().isEmpty());

  FixturePatchWindow* patchWindow = OpenPatchWindow();
  ASSERT_NE(patchWindow, nullptr);
  EXPECT_EQ(Row(patchWindow, 0, 0), QString());
  port.QueueOpenFile(saved);
  Menu(QStringLiteral("打开场地灯具配置"));
  EXPECT_EQ(port.FileRequests().back().filter, "场地文件(*.ltr)|*.ltr||");
  // The open dialog starts in the TR-Chases folder, where the venue was saved.
  EXPECT_EQ(port.FileRequests().back().startFolder, chases);
  EXPECT_EQ(console().patch().patchedCount(), 3);
  EXPECT_FALSE(patchWindow->isVisible()) << "reading a venue hides the add/remove window";
  for (int k = 0; k < 24; ++k) EXPECT_EQ(Label(k), QString::fromUtf8(kDescriptions[k % 8]));
  EXPECT_FALSE(faders().fader(0)->styleSheet().isEmpty());
  // The whole save, clear and reopen shows no message at all.
  EXPECT_EQ(port.Messages(), std::vector<std::string>{});

  // A second console in the same folder reopens the venue on its first status tick.
  window->ExitWithoutQuestion();
  // The first window exits without its question and is destroyed before a second one is built on
  // the same folder, device and port.
  window.reset();
  window = std::make_unique<CVxUSBDMXDlg>(folder.path(), device, 1, &port);
  console().statusPoll().Tick(false);
  EXPECT_EQ(console().patch().patchedCount(), 3);
  EXPECT_EQ(Label(8), QStringLiteral("Pan"));
}

TEST_F(FixturePatchWindowTest, TheLibraryEditorThatCannotStartIsReported) {
  Menu(QStringLiteral("打开灯库软件"));
  // The message gives the full path of fixwright beside the running binary, the program that
  // failed to start.
  const std::string expected =
      std::string("无法启动灯库软件：") +
      (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "fixwright").string();
  EXPECT_EQ(port.LastMessage().text, expected);
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
}

// The editor is looked up in the programs folder given, but runs with the console's working folder
// as its current directory.
TEST(LibraryEditorStart, StartsInTheConsolesWorkingFolder) {
  TempDir programs;
  TempDir working;
  testing::ScriptedOperator port;
  const std::filesystem::path editor = programs / "fixwright";
  {
    std::ofstream script(editor);
    // pwd writes to a temporary name that mv then renames, so the mark only ever appears complete.
    script << "#!/bin/sh\npwd > started.txt.part && mv started.txt.part started.txt\n";
  }
  // Without execute permission the script could not be started.
  ASSERT_EQ(::chmod(editor.c_str(), 0755), 0);
  ASSERT_TRUE(StartLibraryEditor(QString::fromStdString(programs.path().string()), working.path(), port));
  EXPECT_TRUE(port.Messages().empty());
  // The detached program runs on its own; wait a bounded while for its mark.
  const std::filesystem::path mark = working / "started.txt";
  QElapsedTimer waited;
  waited.start();
  while (!std::filesystem::exists(mark) && waited.elapsed() < 20000) QThread::msleep(20);
  ASSERT_TRUE(std::filesystem::exists(mark));
  std::string where = testing::ReadText(mark);
  while (!where.empty() && (where.back() == '\n' || where.back() == '\r')) where.pop_back();
  // equivalent compares the directories themselves, so differences in how the two paths are
  // written do not matter.
  EXPECT_TRUE(std::filesystem::equivalent(where, working.path()));
}

}  // namespace
}  // namespace tavir
