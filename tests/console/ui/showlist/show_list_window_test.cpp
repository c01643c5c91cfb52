#include "console/ui/showlist/show_list_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include "common/file_io.h"
#include "console/core/show/program_codec.h"
#include "console/ui/main/main_window.h"
#include "tests/console/ui/showlist/wav_file.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// The console window with its show list dialog, driven through the dialog's own widgets.
class ShowListWindowTest : public testing::MainWindowFixture {
 protected:
  CDialogMusicLightCtr& dialog() { return *window->showListWindow(); }
  ShowList& list() { return console().showList(); }
  std::filesystem::path Chases() const { return folder / "TR-Chases"; }

  void Click(const QString& text) {
    QPushButton* button = dialog().Button(text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    ASSERT_TRUE(button->isEnabled()) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void KeyInDialog(Qt::Key key) { QTest::keyClick(dialog().grid(), key); }
  void ClickRow(int row) {
    QTableView* grid = dialog().grid();
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  QString Cell(int row, int column) const {
    return window->showListWindow()->model()->index(row - 1, column).data().toString();
  }
  // A program of `steps` scenes of `holdHundredths` each with channel 1 at `level`.
  std::filesystem::path WriteProgram(const std::string& name, std::uint8_t level, int steps = 1,
                                     std::uint16_t holdHundredths = 100) {
    std::vector<SceneStep> list(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
      list[static_cast<std::size_t>(i)] = SceneStep{};
      list[static_cast<std::size_t>(i)].stepNumber = static_cast<std::uint16_t>(i + 1);
      list[static_cast<std::size_t>(i)].holdTime = holdHundredths;
      list[static_cast<std::size_t>(i)].levels[0][0] = level;
    }
    const std::filesystem::path path = Chases() / (name + ".shw");
    EXPECT_TRUE(WriteFileAtomically(path, EncodeProgram(list, 2)).ok());
    return path;
  }
  void AddProgramToRow(int row, const std::string& name, std::uint8_t level, int steps = 1,
                       std::uint16_t hold = 100) {
    ClickRow(row);
    port.QueueOpenFile(WriteProgram(name, level, steps, hold));
    Click(QStringLiteral("添加程序"));
  }
};

TEST_F(ShowListWindowTest, TheShowListButtonAndTheWKeyShowTheDialogAndClosingHidesIt) {
  ASSERT_NE(window->showListWindow(), nullptr);
  EXPECT_FALSE(dialog().isVisible());
  QAbstractButton* button = ButtonWithText(QStringLiteral("播控列表"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(dialog().isVisible());
  EXPECT_EQ(dialog().windowTitle(), QStringLiteral("音乐灯光程序播控"));
  dialog().close();
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_NE(window->showListWindow(), nullptr) << "closing hides, the dialog stays";
  Key(Qt::Key_W);
  EXPECT_TRUE(dialog().isVisible());
}

TEST_F(ShowListWindowTest, GridHasTwentyNumberedRowsSixTitledColumnsAndPinkColumns) {
  QTableView* grid = dialog().grid();
  ASSERT_EQ(grid->model()->rowCount(), 20);
  ASSERT_EQ(grid->model()->columnCount(), 6);
  const QStringList titles = {"程序号", "场景序列程序名", "定时控制", "歌曲名", "歌曲长度", "歌曲路径"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
  const std::array<int, 6> widths = {53, 166, 93, 186, 80, 333};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid->columnWidth(c), widths[static_cast<std::size_t>(c)]) << c;
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 24);
  EXPECT_EQ(Cell(1, 0), QStringLiteral("1"));
  EXPECT_EQ(Cell(20, 0), QStringLiteral("20"));
  auto colour = [grid](int row, int column) {
    return grid->model()->index(row - 1, column).data(Qt::BackgroundRole).value<QColor>();
  };
  EXPECT_EQ(colour(1, 1), QColor(255, 245, 250));
  EXPECT_EQ(colour(2, 1), QColor(255, 230, 240));
  EXPECT_EQ(colour(3, 3), QColor(255, 245, 250));
  EXPECT_FALSE(colour(1, 2).isValid());
}

TEST_F(ShowListWindowTest, StartStateAndMenus) {
  EXPECT_EQ(dialog().programBox()->currentText(), QStringLiteral("1"));
  EXPECT_EQ(dialog().songBox()->count(), 20);
  EXPECT_TRUE(dialog().Button(QStringLiteral("播放音乐"))->isEnabled());
  EXPECT_FALSE(dialog().Button(QStringLiteral("暂停音乐"))->isEnabled());
  EXPECT_FALSE(dialog().Button(QStringLiteral("停止音乐"))->isEnabled());
  EXPECT_TRUE(dialog().Button(QStringLiteral("播放程序"))->isEnabled());
  EXPECT_FALSE(dialog().Button(QStringLiteral("暂停程序"))->isEnabled());
  EXPECT_FALSE(dialog().doubleClickBox()->isChecked());
  EXPECT_EQ(dialog().positionLabel()->text(), QStringLiteral("00:00 .000"));
  EXPECT_EQ(dialog().grid()->currentIndex().row(), 0);
  EXPECT_EQ(dialog().volumeSlider()->value(), 0) << "full volume shows at the top";
  ASSERT_NE(dialog().MenuItem(QStringLiteral("定时控制")), nullptr);
  EXPECT_TRUE(dialog().MenuItem(QStringLiteral("同步控制音乐（播放/暂停/停止）"))->isChecked());
  EXPECT_TRUE(dialog().MenuItem(QStringLiteral("循环单个"))->isChecked());
  EXPECT_TRUE(dialog().MenuItem(QStringLiteral("循环单曲"))->isChecked());

  dialog().MenuItem(QStringLiteral("分别控制 灯光和音乐 "))->trigger();
  dialog().MenuItem(QStringLiteral("顺序播放"))->trigger();
  EXPECT_EQ(console().settings().ReadString("SETUP", "CTRMODE", ""), "2");
  EXPECT_EQ(list().syncMode(), SyncMode::Separate);
  EXPECT_TRUE(dialog().MenuItem(QStringLiteral("分别控制 灯光和音乐 "))->isChecked());
  EXPECT_FALSE(dialog().MenuItem(QStringLiteral("同步控制音乐（播放/暂停/停止）"))->isChecked());
}

TEST_F(ShowListWindowTest, ProgramButtonsAndKeysPlayTheChosenRow) {
  dialog().show();
  AddProgramToRow(3, "开场", 30);
  EXPECT_EQ(Cell(3, 1), QStringLiteral("开场"));
  ClickRow(2);
  Click(QStringLiteral("播放程序"));
  EXPECT_EQ(port.LastMessage().text, "当前行无程序，请先添加场景序列程序！");
  dialog().programBox()->setCurrentIndex(2);
  emit dialog().programBox()->activated(2);
  EXPECT_EQ(dialog().songBox()->currentText(), QStringLiteral("3")) << "the song box follows the program box";
  EXPECT_EQ(dialog().grid()->currentIndex().row(), 2);
  Click(QStringLiteral("播放程序"));
  EXPECT_TRUE(console().modes().IsPlaying());
  EXPECT_FALSE(dialog().Button(QStringLiteral("播放程序"))->isEnabled());
  EXPECT_TRUE(dialog().Button(QStringLiteral("停止程序"))->isEnabled());
  EXPECT_FALSE(dialog().programBox()->isEnabled());
  EXPECT_FALSE(dialog().Button(QStringLiteral("打开列表"))->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Output(0, 0) == 30; }, testing::kWaitMs));

  KeyInDialog(Qt::Key_Space);
  EXPECT_EQ(console().modes().playState.load(), PlayState::Paused);
  EXPECT_TRUE(dialog().Button(QStringLiteral("播放程序"))->isEnabled());
  KeyInDialog(Qt::Key_Space);
  EXPECT_TRUE(console().modes().IsPlaying());
  KeyInDialog(Qt::Key_Escape);
  EXPECT_TRUE(console().modes().IsStopped());
  EXPECT_TRUE(dialog().isVisible()) << "Esc stops the program, it does not close the dialog";
  EXPECT_TRUE(dialog().Button(QStringLiteral("打开列表"))->isEnabled());
  EXPECT_TRUE(dialog().programBox()->isEnabled());
}

TEST_F(ShowListWindowTest, DoubleClickPlaysARowWhenTheSwitchIsOn) {
  dialog().show();
  AddProgramToRow(2, "two", 20);
  QTableView* grid = dialog().grid();
  const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_TRUE(console().modes().IsStopped());
  QTest::mouseClick(dialog().doubleClickBox(), Qt::LeftButton);
  ASSERT_TRUE(dialog().doubleClickBox()->isChecked());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_TRUE(console().modes().IsPlaying());
  EXPECT_EQ(dialog().programBox()->currentText(), QStringLiteral("2"));
  KeyInDialog(Qt::Key_Escape);
}

// The engine ends each program on the worker thread; the dialog follows on its own thread.
TEST_F(ShowListWindowTest, SequentialProgramsFollowEachOtherAndTheListReturnsToRowOne) {
  dialog().show();
  AddProgramToRow(2, "two", 20, 1, 20);
  // Row 4 holds for a second: with a short hold too, a loaded machine could hand the dialog "4" and
  // the return to row one in one batch of events, and the test would never see "4".
  AddProgramToRow(4, "four", 40, 1, 100);
  dialog().MenuItem(QStringLiteral("顺序播放"))->trigger();
  ASSERT_EQ(list().programPlayMode(), ProgramPlayMode::Sequential);
  dialog().programBox()->setCurrentIndex(1);
  emit dialog().programBox()->activated(1);
  Click(QStringLiteral("播放程序"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog().programBox()->currentText() == QStringLiteral("4"); },
                              testing::kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return console().modes().IsStopped(); }, testing::kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog().programBox()->currentText() == QStringLiteral("1"); },
                              testing::kWaitMs));
  EXPECT_EQ(Output(0, 0), 40);
  EXPECT_EQ(dialog().songBox()->currentText(), QStringLiteral("1"));
  EXPECT_EQ(dialog().grid()->currentIndex().row(), 0);
  EXPECT_TRUE(dialog().Button(QStringLiteral("播放程序"))->isEnabled());
  EXPECT_TRUE(dialog().Button(QStringLiteral("添加程序"))->isEnabled());
}

TEST_F(ShowListWindowTest, ListsSaveAndOpenThroughTheButtons) {
  dialog().show();
  AddProgramToRow(1, "one", 10);
  testing::WriteToneWav(folder / "tone.wav", 0.5);
  ClickRow(1);
  port.QueueOpenFile(folder / "tone.wav");
  Click(QStringLiteral("添加音乐"));
  EXPECT_EQ(Cell(1, 3), QStringLiteral("tone"));
  EXPECT_EQ(Cell(1, 5), QString::fromStdString((folder / "tone.wav").string()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(1, 4) == QStringLiteral("00:01"); }, testing::kWaitMs));
  port.QueueSaveFile(Chases() / "night.SML");
  Click(QStringLiteral("另存列表"));
  ASSERT_TRUE(std::filesystem::exists(Chases() / "night.SML.sml"));

  port.QueueAsk(true);
  Click(QStringLiteral("清除列表"));
  EXPECT_EQ(Cell(1, 1), QString());
  port.QueueOpenFile(Chases() / "night.SML.sml");
  Click(QStringLiteral("打开列表"));
  EXPECT_EQ(Cell(1, 1), QStringLiteral("one"));
  EXPECT_EQ(Cell(1, 4), QStringLiteral("00:01"));

  testing::WriteText(Chases() / "broken.sml", "SHOW");
  port.QueueOpenFile(Chases() / "broken.sml");
  Click(QStringLiteral("打开列表"));
  EXPECT_EQ(port.LastMessage().text, "文件格式错误，或文件已损坏！");
  EXPECT_EQ(Cell(1, 1), QStringLiteral("one"));
}

TEST_F(ShowListWindowTest, TheLastListOpensAgainAtTheNextStart) {
  AddProgramToRow(5, "five", 50);
  Click(QStringLiteral("保存列表"));
  ASSERT_TRUE(std::filesystem::exists(Chases() / "ShowList.sml"));
  window->ExitWithoutQuestion();
  window.reset();
  window = std::make_unique<CVxUSBDMXDlg>(folder.path(), device, 1, &port);
  window->animation().SetDurations(0, 0);
  EXPECT_EQ(Cell(5, 1), QStringLiteral("five"));
  EXPECT_TRUE(list().hasProgram(5));
}

}  // namespace
}  // namespace tavir
