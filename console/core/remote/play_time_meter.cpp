/*
 * Tracks how long a show has played, leaving out pauses. Update is fed the play state and a
 * millisecond clock at each snapshot. It keeps the time of earlier playing stretches plus the
 * start of the current one.
 */
#include "console/core/remote/play_time_meter.h"

#include <algorithm>
#include <limits>

namespace tavir {

std::uint32_t PlayTimeMeter::Update(RemoteState::Play play, std::uint64_t nowMs) {
  using Play = RemoteState::Play;
  // Stopping clears the total; the next play starts from 0.
  if (play == Play::kStopped) {
    playedMs_ = 0;
  } else if (last_ == Play::kPlaying && play == Play::kPaused) {
    // Playing at 1000 then pausing at 4000 adds 3000; resuming at 10000 and reading at 12000 gives
    // 3000 + 2000 = 5000.
    playedMs_ += nowMs - since_;
  } else if (last_ != Play::kPlaying && play == Play::kPlaying) {
    since_ = nowMs;
  }
  last_ = play;
  const std::uint64_t total = playedMs_ + (play == Play::kPlaying ? nowMs - since_ : 0);
  // The total is capped at the uint32 maximum instead of wrapping.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace tavir
