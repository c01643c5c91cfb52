// The show list's songs through the real Qt Multimedia player on the GStreamer backend, on a
// machine without a sound card: a short WAV made here plays in real time, its position advances and
// its end is reached and reported.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include "console/ui/main/main_window.h"
#include "console/ui/showlist/qt_song_player.h"
#include "console/ui/showlist/show_list_window.h"
#include "tests/console/ui/showlist/wav_file.h"
#include "tests/console/ui/support/main_window_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

constexpr int kAudioWaitMs = 15000;

class Listener : public SongPlayerListener {
 public:
  void SongStateChanged(SongState state) override { states.push_back(state); }
  void SongDurationChanged(double seconds) override { duration = seconds; }
  std::vector<SongState> states;
  double duration = 0;
};

TEST(SongPlayerAudioTest, AWavPlaysInRealTimeAndEnds) {
  testing::TempDir folder;
  testing::WriteToneWav(folder / "tone.wav", 1.5);
  QtSongPlayer player;
  Listener listener;
  player.SetListener(&listener);

  double length = 0;
  bool answered = false;
  player.ReadDuration(folder / "tone.wav", [&](double seconds) {
    length = seconds;
    answered = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, kAudioWaitMs));
  EXPECT_NEAR(length, 1.5, 0.05);

  player.Load(folder / "tone.wav");
  QElapsedTimer clock;
  clock.start();
  player.Play();
  EXPECT_EQ(player.State(), SongState::Playing);
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() > 0.3; }, kAudioWaitMs));
  const double early = player.Position();
  QTest::qWait(300);
  EXPECT_GT(player.Position(), early) << "the position advances";
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.player().mediaStatus() == QMediaPlayer::EndOfMedia; },
                              kAudioWaitMs));
  EXPECT_GE(clock.elapsed(), 1200) << "a fake sink that keeps time, not one that races through";
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.State() == SongState::Stopped; }, kAudioWaitMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !listener.states.empty() && listener.states.back() == SongState::Stopped; },
      kAudioWaitMs));
  EXPECT_NEAR(listener.duration, 1.5, 0.05);
  EXPECT_NE(std::find(listener.states.begin(), listener.states.end(), SongState::Playing),
            listener.states.end());

  // Played again after its end, it starts over.
  player.Play();
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.State() == SongState::Playing; }, kAudioWaitMs));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return player.Position() > 0.1 && player.Position() < 1.4; }, kAudioWaitMs));
  player.Pause();
  EXPECT_EQ(player.State(), SongState::Paused);
  player.SetVolume(40);
  EXPECT_EQ(player.Volume(), 40);
  player.Stop();
  EXPECT_EQ(player.State(), SongState::Stopped);
}

TEST(SongPlayerAudioTest, AFileThatIsNoSongHasNoLength) {
  testing::TempDir folder;
  testing::WriteText(folder / "noise.wav", "this is not audio");
  QtSongPlayer player;
  double length = 0;
  bool answered = false;
  player.ReadDuration(folder / "noise.wav", [&](double seconds) {
    length = seconds;
    answered = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, kAudioWaitMs));
  EXPECT_LT(length, 0);
}

// The whole way: the dialog's buttons, the show list and the real player.
class ShowListAudioTest : public testing::MainWindowFixture {};

TEST_F(ShowListAudioTest, PlayMusicShowsThePositionAndPlayOneStopsAtTheEnd) {
  CDialogMusicLightCtr& dialog = *window->showListWindow();
  dialog.show();
  testing::WriteToneWav(folder / "song.wav", 1.5);
  port.QueueOpenFile(folder / "song.wav");
  QTest::mouseClick(dialog.Button(QStringLiteral("添加音乐")), Qt::LeftButton);
  dialog.MenuItem(QStringLiteral("播放单曲"))->trigger();
  QTest::mouseClick(dialog.Button(QStringLiteral("播放音乐")), Qt::LeftButton);
  EXPECT_FALSE(dialog.Button(QStringLiteral("播放音乐"))->isEnabled());
  EXPECT_TRUE(dialog.Button(QStringLiteral("停止音乐"))->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.positionLabel()->text() != QStringLiteral("00:00 .000"); },
                              kAudioWaitMs));
  EXPECT_TRUE(dialog.positionLabel()->text().startsWith(QStringLiteral("00:0")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.songSlider()->maximum() == 1; }, kAudioWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return console().showList().musicState() == MusicState::Stopped; },
                              kAudioWaitMs));
  EXPECT_TRUE(dialog.Button(QStringLiteral("播放音乐"))->isEnabled());
  EXPECT_FALSE(dialog.Button(QStringLiteral("停止音乐"))->isEnabled());
  EXPECT_EQ(dialog.positionLabel()->text(), QStringLiteral("00:00 .000"));
}

TEST_F(ShowListAudioTest, KeysPauseAndResumeTheSong) {
  CDialogMusicLightCtr& dialog = *window->showListWindow();
  dialog.show();
  testing::WriteToneWav(folder / "long.wav", 4);
  port.QueueOpenFile(folder / "long.wav");
  QTest::mouseClick(dialog.Button(QStringLiteral("添加音乐")), Qt::LeftButton);
  QTest::keyClick(dialog.grid(), Qt::Key_1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.songPlayer().Position() > 0.2; }, kAudioWaitMs));
  QTest::keyClick(dialog.grid(), Qt::Key_2);
  EXPECT_EQ(dialog.songPlayer().State(), SongState::Paused);
  const double paused = dialog.songPlayer().Position();
  QTest::qWait(300);
  EXPECT_NEAR(dialog.songPlayer().Position(), paused, 0.05);
  QTest::keyClick(dialog.grid(), Qt::Key_1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.songPlayer().Position() > paused + 0.1; }, kAudioWaitMs));
  QTest::keyClick(dialog.grid(), Qt::Key_3);
  EXPECT_EQ(dialog.songPlayer().State(), SongState::Stopped);
  EXPECT_EQ(console().showList().musicState(), MusicState::Stopped);
}

}  // namespace
}  // namespace tavir
