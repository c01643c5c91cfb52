#pragma once

#include <cstdint>

#include "console/core/remote/remote_state.h"

namespace tavir {

// The time point a remote client sees: how long the show has played since it was started from
// stopped, not counting pauses; 0 while stopped. Fed with the play state at each snapshot.
class PlayTimeMeter {
 public:
  std::uint32_t Update(RemoteState::Play play, std::uint64_t nowMs);

 private:
  RemoteState::Play last_ = RemoteState::Play::kStopped;
  std::uint64_t playedMs_ = 0;  // before the current stretch of playing
  std::uint64_t since_ = 0;     // when the current stretch began
};

}  // namespace tavir
