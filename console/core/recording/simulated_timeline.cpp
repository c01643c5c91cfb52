#include "console/core/recording/simulated_timeline.h"

#include <algorithm>
#include <utility>

namespace tavir {

SimulatedTimeline::SimulatedTimeline(std::uint32_t framePeriodMs, FrameSink sink)
    : framePeriodMs_(std::max<std::uint32_t>(framePeriodMs, 1)), sink_(std::move(sink)) {}

void SimulatedTimeline::EndFramesAt(std::uint64_t timeMs) {
  framesEnd_ = std::min(framesEnd_, timeMs);
}

bool SimulatedTimeline::Start(std::uint32_t periodMs, Tick tick) {
  if (periodMs == 0 || !tick) return false;
  tick_ = std::move(tick);
  period_ = periodMs;
  deadline_ = now_ + periodMs;
  armed_ = true;
  ++generation_;
  return true;
}

void SimulatedTimeline::Kill() {
  armed_ = false;
  tick_ = nullptr;
}

void SimulatedTimeline::EmitFramesUpTo(std::uint64_t timeMs) {
  while (NextFrameTime() <= timeMs && NextFrameTime() < framesEnd_) {
    now_ = std::max(now_, NextFrameTime());
    sink_(nextFrame_++);
  }
}

void SimulatedTimeline::Wait(std::uint32_t ms) {
  // The engine waits only once it has done everything it does now: frames of this instant see it.
  EmitFramesUpTo(now_);
  const std::uint64_t until = now_ + ms;
  while (now_ < until) {
    const std::uint64_t next = armed_ ? std::min(until, deadline_) : until;
    // Frames before the next event see the output as it stands.
    if (next > 0) EmitFramesUpTo(next - 1);
    now_ = next;
    if (armed_ && deadline_ == now_) {
      deadline_ += period_;
      const std::uint64_t generation = generation_;
      Tick tick = tick_;  // the tick may start another timer, which its false must not end
      if (!tick() && generation == generation_) Kill();
      return;  // a tick wakes the waiter
    }
  }
}

}  // namespace tavir
