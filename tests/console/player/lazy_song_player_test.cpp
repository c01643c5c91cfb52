/*
 * Checks that LazySongPlayer calls its factory only once a song is loaded. The listener and volume
 * set before then are kept, and the listener is handed to the player that gets made. That one
 * player is then reused, even for reading another file's duration.
 */
#include "console/player/lazy_song_player.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

// A song player that remembers what it was told.
class NotedSongPlayer final : public SilentSongPlayer {
 public:
  explicit NotedSongPlayer(SongPlayerListener** listener) : listener_(listener) {}
  // Writes the listener into the test's variable, so the test can see what the lazy player passed
  // on.
  void SetListener(SongPlayerListener* listener) override { *listener_ = listener; }

 private:
  SongPlayerListener** listener_;
};

TEST(LazySongPlayer, MakesTheRealPlayerOnlyForASongAndHandsItWhatItWasToldBefore) {
  int made = 0;
  SongPlayerListener* heard = nullptr;
  LazySongPlayer songs([&] {
    ++made;
    return std::make_unique<NotedSongPlayer>(&heard);
  });
  SongPlayerListener listener;
  songs.SetListener(&listener);
  songs.SetVolume(40);
  songs.Play();
  songs.Stop();
  EXPECT_EQ(songs.State(), SongState::Stopped);
  EXPECT_EQ(made, 0) << "no song yet: no player";
  songs.Load("song.wav");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(heard, &listener);
  EXPECT_EQ(songs.Volume(), 40);
  songs.Play();
  EXPECT_EQ(songs.State(), SongState::Playing);
  songs.ReadDuration("other.wav", [](double) {});
  EXPECT_EQ(made, 1) << "one player for the run";
}

}  // namespace
}  // namespace tavir
