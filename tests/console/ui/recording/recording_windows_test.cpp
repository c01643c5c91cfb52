// The recorder and player windows opened from the main window's menu and driven by clicks and keys.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"
#include "console/core/base/setting_keys.h"
#include "console/ui/recording/player_dialog.h"
#include "console/ui/recording/recorder_dialog.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// Every test starts with a device identity that the recording checks accept and with USB marked
// connected, so the menu entries pass their checks unless a test undoes one of these.
class RecordingWindowsTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    device.SetIdentity("HALDOR-1024T", "SN123456", 0x0102);
    console().status().usbConnected = true;
  }

  // Opens "录制/播放(&R)" on the menu bar and clicks `item` in it.
  void ClickRecordMenu(const QString& item) {
    QMenuBar* bar = window->menuBar();
    QAction* menuAction = nullptr;
    // The loop keeps the last action whose text matches; the ampersand marks the mnemonic and is
    // part of the text compared.
    for (QAction* a : bar->actions()) {
      if (a->text() == QStringLiteral("录制/播放(&R)")) menuAction = a;
    }
    ASSERT_NE(menuAction, nullptr);
    // The menu is opened by clicking its title on the bar, as a user would, and its popup appears
    // only after events are processed, hence the wait.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, testing::kWaitMs));
    QAction* entry = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->text() == item) entry = a;
    }
    ASSERT_NE(entry, nullptr);
    // The entry must be enabled, because a click on a disabled entry would do nothing and the test
    // would fail later for an unclear reason.
    ASSERT_TRUE(entry->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    // Processing events lets the triggered action run and show its window or message before the
    // test checks it.
    QApplication::processEvents();
  }
  // Clicks a check box on its indicator (a click far right of its text does not toggle it).
  static void ClickCheckBox(QCheckBox* box) {
    // x = 6 lands on the indicator at the box's vertical middle.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // The lookups use object names, so both return nullptr until the menu has first created that
  // window.
  RecorderDialog* Recorder() { return window->findChild<RecorderDialog*>(QStringLiteral("recorderDialog")); }
  PlayerDialog* Player() { return window->findChild<PlayerDialog*>(QStringLiteral("playerDialog")); }

  // A frame time of 25 ms fits the player's expectations below: 40 frames take 1.000 s, and frame
  // 39 begins at 39 × 25 = 975 ms.
  std::filesystem::path WriteRecording(int frames) {
    const auto path = folder / kChasesFolder / "take.drd";
    DrdWriter writer;
    EXPECT_TRUE(writer.Start(path, 25, 2, true).ok());
    std::vector<DrdUniverse> levels(2);
    for (int n = 0; n < frames; ++n) {
      // Frame n puts n + 1 on channel 0 of the first universe and n on every channel of the
      // second. Frame 0 therefore still gives a nonzero level, and any channel of the second
      // universe shows the frame number.
      levels[0][0] = static_cast<std::uint8_t>(n + 1);
      levels[1].fill(static_cast<std::uint8_t>(n));
      EXPECT_EQ(writer.WriteFrame(levels), DrdWriteResult::kOk);
    }
    // Finish must succeed before the reader or the player can open the file.
    EXPECT_TRUE(writer.Finish().ok());
    return path;
  }
};

// The checks run in order: with no device connected the player is refused first, and with an
// unsupported model the recorder is refused. In both cases no window is created.
TEST_F(RecordingWindowsTest, MenuEntriesRefuseInTheirOrder) {
  console().status().usbConnected = false;
  ClickRecordMenu(QStringLiteral("播放 录制的程序"));
  EXPECT_EQ(port.LastMessage().text, "未找到USB-DMX512或Art-Net网络设备 !");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  console().status().usbConnected = true;
  // This identity is one that the recording check refuses.
  device.SetIdentity("Vx-USBDMX-A", "SN123456", 0x0102);
  ClickRecordMenu(QStringLiteral("录制 灯光程序"));
  EXPECT_EQ(port.LastMessage().text, "这USB-DMX512盒子型号，不支持录播(*.drd)文件!");
  EXPECT_EQ(Recorder(), nullptr);
  EXPECT_EQ(Player(), nullptr);
}

TEST_F(RecordingWindowsTest, RecordingFromTheWindow) {
  ClickRecordMenu(QStringLiteral("录制 灯光程序"));
  RecorderDialog* dialog = Recorder();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("开始录制"));
  EXPECT_FALSE(dialog->stopButton()->isEnabled());
  dialog->universeBox()->setFocus();
  // Key_Up raises the universe count from 1 to 2 before recording starts, when the change is still
  // allowed.
  QTest::keyClick(dialog->universeBox(), Qt::Key_Up);
  EXPECT_EQ(console().recorder().universeCount(), 2);

  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("暂停录制"));
  EXPECT_TRUE(dialog->stopButton()->isEnabled());
  EXPECT_FALSE(dialog->frameRateBox()->isEnabled());
  const auto path = console().recorder().filePath();
  EXPECT_EQ(dialog->fileLabel()->text(), QString::fromStdString(path.string()));

  // The universe count cannot change under a running recording.
  QTest::keyClick(dialog->universeBox(), Qt::Key_Up);
  EXPECT_EQ(port.LastMessage().text, "正在录制...,不能设置！");
  EXPECT_EQ(dialog->universeBox()->value(), 2);
  ClickCheckBox(dialog->newFormatBox());
  EXPECT_FALSE(dialog->newFormatBox()->isChecked());
  // There are exactly two refusals: one for the universe spin box and one for the format check
  // box, which stays unchecked.
  EXPECT_EQ(port.Messages(), (std::vector<std::string>(2, "正在录制...,不能设置！")));

  // Waiting until some recording time has passed ensures that at least one frame is written before
  // Stop, which the reader check below needs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return console().recorder().ElapsedMs() > 0; }, testing::kWaitMs));
  QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("录制"));
  EXPECT_TRUE(dialog->frameRateBox()->isEnabled());
  DrdReader reader;
  ASSERT_EQ(reader.Open(path), DrdOpenResult::kOk);
  EXPECT_EQ(reader.UniverseCount(), 2);
  EXPECT_GT(reader.FrameCount(), 0u);

  // Closing only hides; the menu shows the same window again.
  dialog->close();
  EXPECT_FALSE(dialog->isVisible());
  ClickRecordMenu(QStringLiteral("录制 灯光程序"));
  // The same pointer comes back, so the menu shows the existing window again and does not build a
  // new one.
  EXPECT_EQ(Recorder(), dialog);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(RecordingWindowsTest, TimedRecordingRefusalClearsTheSwitch) {
  ClickRecordMenu(QStringLiteral("录制 灯光程序"));
  RecorderDialog* dialog = Recorder();
  ASSERT_NE(dialog, nullptr);
  // A duration of 00:00 means the stop time equals the start time, so switching on the timed
  // recording is refused and the check box is cleared again.
  EXPECT_EQ(dialog->durationLabel()->text(), QStringLiteral("00:00"));
  ClickCheckBox(dialog->timedBox());
  EXPECT_EQ(port.LastMessage().text, "停止时间，要大于启动时间！");
  EXPECT_FALSE(dialog->timedBox()->isChecked());
  EXPECT_TRUE(dialog->startTimeEdit()->isEnabled());
}

TEST_F(RecordingWindowsTest, PlayingARecordingFromTheWindow) {
  const auto path = WriteRecording(40);
  // The player takes its file from the RECFILE_PATH setting, so it opens this recording without a
  // file dialog.
  ASSERT_TRUE(console().settings().WriteString(kSetupSection, "RECFILE_PATH", path.string()).ok());
  ClickRecordMenu(QStringLiteral("播放 录制的程序"));
  PlayerDialog* dialog = Player();
  ASSERT_NE(dialog, nullptr);
  // No message means the file opened cleanly.
  EXPECT_TRUE(port.Messages().empty());
  EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("00:00:01.000"));
  EXPECT_EQ(dialog->noticeLabel()->text(), QStringLiteral("新drd格式，支持SD卡脱机快进退！"));

  // Forward steps from frame 0 to frame 1, whose first channel holds 1 + 1 = 2.
  QTest::mouseClick(dialog->forwardButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->frameLabel()->text(), QStringLiteral("1"));
  EXPECT_EQ(Output(0, 0), 2);
  QTest::keyClicks(dialog->jumpEdit(), QStringLiteral("39"));
  QTest::mouseClick(dialog->jumpButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->frameLabel()->text(), QStringLiteral("39"));
  EXPECT_EQ(dialog->progressLabel()->text(), QStringLiteral("00:00:00.975"));
  // At frame 39, every channel of the second universe holds 39.
  EXPECT_EQ(Output(1, 100), 39);
  dialog->jumpEdit()->clear();
  QTest::keyClicks(dialog->jumpEdit(), QStringLiteral("40"));
  QTest::mouseClick(dialog->jumpButton(), Qt::LeftButton);
  // 40 is past the last frame index, 39, so the jump is refused with a message.
  EXPECT_EQ(port.LastMessage().text, "输入的帧数过大！");
  // The slider: Home goes to the start.
  dialog->slider()->setFocus();
  QTest::keyClick(dialog->slider(), Qt::Key_Home);
  EXPECT_EQ(dialog->frameLabel()->text(), QStringLiteral("0"));
  // Frame 0 puts 0 + 1 = 1 on the first channel.
  EXPECT_EQ(Output(0, 0), 1);

  QTest::mouseClick(dialog->playButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->playButton()->text(), QStringLiteral("暂停"));
  // The console's own Play waits while the recording plays.
  QTest::mouseClick(ButtonWithText(QStringLiteral("播放场景")), Qt::LeftButton);
  // While the recording plays, the console's own Play button does nothing and its modes stay
  // stopped.
  EXPECT_TRUE(console().modes().IsStopped());
  // Closing during playback warns and hides the window, but playback continues until Stop is
  // pressed.
  dialog->close();
  EXPECT_EQ(port.LastMessage().text, "你还没 停止播放录制程序！");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(console().player().state(), RecordedPlayer::State::kPlaying);
  ClickRecordMenu(QStringLiteral("播放 录制的程序"));
  ASSERT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->playButton()->text(), QStringLiteral("播放"));
  // Stop returns the player to frame 0 and sets the play button's text back.
  EXPECT_EQ(dialog->frameLabel()->text(), QStringLiteral("0"));
}

}  // namespace
}  // namespace tavir
