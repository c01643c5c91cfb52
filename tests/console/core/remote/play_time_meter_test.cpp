/*
 * PlayTimeMeter::Update(play, nowMs) returns the time spent playing, which stands still while
 * paused and goes back to 0 on stop.
 */
#include "console/core/remote/play_time_meter.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

using Play = RemoteState::Play;

TEST(PlayTimeMeterTest, CountsPlayingTimeOnlyAndStartsAgainAfterStop) {
  struct Step {
    Play play;
    std::uint64_t nowMs;
    std::uint32_t expected;
  };
  // Playing from 2000 to 3000 gives 1000. The pause until 9100 adds nothing, the next 500 ms of
  // play bring it to 1500, and a stop resets it to 0.
  const Step steps[] = {
      {Play::kStopped, 1000, 0},    {Play::kPlaying, 2000, 0},   {Play::kPlaying, 2500, 500},
      {Play::kPaused, 3000, 1000},  {Play::kPaused, 9000, 1000}, {Play::kPlaying, 9100, 1000},
      {Play::kPlaying, 9600, 1500}, {Play::kStopped, 9700, 0},   {Play::kPlaying, 20000, 0},
      {Play::kPlaying, 20250, 250}, {Play::kPaused, 20300, 300}, {Play::kStopped, 20400, 0},
  };
  PlayTimeMeter meter;
  for (const Step& step : steps) {
    EXPECT_EQ(meter.Update(step.play, step.nowMs), step.expected) << "at " << step.nowMs;
  }
}

}  // namespace
}  // namespace tavir
