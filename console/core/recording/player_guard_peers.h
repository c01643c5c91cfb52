#pragma once

#include "console/core/playback/playback_peers.h"
#include "console/core/recording/rec_play_clock.h"

namespace tavir {

// The engine's peers with the recorded-program player's say added: the console's Play refuses while
// the player runs. Everything else goes to the peers behind (the show list's, once it has them).
class PlayerGuardPeers final : public PlaybackPeers {
 public:
  PlayerGuardPeers(const RecPlayClock& clock, PlaybackPeers& next) : clock_(clock), next_(&next) {}
  void SetNext(PlaybackPeers& next) { next_ = &next; }

  bool RecordedPlayerRunning() override { return clock_.PlayerActive() || next_->RecordedPlayerRunning(); }
  void ConsolePlayStarted(int musicNumber) override { next_->ConsolePlayStarted(musicNumber); }
  void ConsolePlayPaused(int musicNumber) override { next_->ConsolePlayPaused(musicNumber); }
  void PlaybackStopped(int musicNumber) override { next_->PlaybackStopped(musicNumber); }
  void EndOfProgram() override { next_->EndOfProgram(); }

 private:
  const RecPlayClock& clock_;
  PlaybackPeers* next_;
};

}  // namespace tavir
