// A show list's song through the real Qt Multimedia player in the windowless player: no display, no
// sound card (GStreamer then plays into a fake sink that keeps time), no Qt Widgets.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "console/player/lazy_song_player.h"
#include "console/ui/showlist/qt_song_player.h"
#include "tests/console/player/player_rig.h"
#include "tests/console/ui/showlist/wav_file.h"

namespace tavir {
namespace {

constexpr std::uint16_t kLongHold = 60000;

TEST(PlayerSongs, AShowListPlaysItsSongWithItsProgram) {
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
  int argc = 1;
  char name[] = "player_song_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  testing::PlayerRig rig;
  rig.WriteProgram("lights.shw", {{kLongHold, 0, 90}, {kLongHold, 0, 90}});
  testing::WriteToneWav(rig.Chases("tone.wav"), 3.0);
  testing::WriteShowList(rig.Chases("with song.sml"), {"lights"}, {rig.Chases("tone.wav")});
  // As the program has it: the Qt player made when the list's song is first measured or loaded.
  QtSongPlayer* made = nullptr;
  LazySongPlayer songs([&made] {
    auto player = std::make_unique<QtSongPlayer>();
    made = player.get();
    return player;
  });
  PlayerHost host = rig.Host();
  host.songs = &songs;
  PlayerService player(host, PlayRequest{rig.Chases("with song.sml"), false});
  player.Start();
  // Real time, with the Qt events the player's loop runs each turn; the first buffers take a while.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (songs.Position() < 0.2 && std::chrono::steady_clock::now() < limit) {
    QCoreApplication::processEvents();
    player.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(songs.State(), SongState::Playing) << rig.logText.str();
  EXPECT_GE(songs.Position(), 0.2);
  EXPECT_EQ(rig.Output(player.console(), 0), 90);
  player.Stop();
  EXPECT_EQ(songs.State(), SongState::Stopped) << "the song stops with the lights";
}

}  // namespace
}  // namespace tavir
