#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "console/core/playback/timer_service.h"

namespace tavir {

// A timer service and pacer on simulated time, for running the playback engine faster than real
// time. A wait jumps straight to the next due timer tick, so the engine sees the same sequence of
// ticks and wake-ups as on the clock thread, without the waiting. Between ticks the timeline cuts
// the time into frames of a fixed period and hands each frame time to a sink: frame n stands for
// the output at n periods, after everything the engine did at that instant. Single-threaded: the
// engine, its timer ticks and the sink all run on the caller's thread.
class SimulatedTimeline final : public TimerService, public Pacer {
 public:
  // Called with the frame's number, at its time; samples the output.
  using FrameSink = std::function<void(std::uint64_t frame)>;

  SimulatedTimeline(std::uint32_t framePeriodMs, FrameSink sink);

  std::uint64_t now() const { return now_; }
  // Frames handed to the sink so far.
  std::uint64_t framesEmitted() const { return nextFrame_; }
  // No frame at or after `timeMs` goes to the sink any more (the end of the show).
  void EndFramesAt(std::uint64_t timeMs);

  bool Start(std::uint32_t periodMs, Tick tick) override;
  void Kill() override;
  // Advances the time by up to `ms`, stopping early at a timer tick (which is what wakes a waiter).
  void Wait(std::uint32_t ms) override;
  // Ticks happen inside Wait on this thread, so nobody ever sleeps through one.
  void Wake() override {}

 private:
  std::uint64_t NextFrameTime() const { return nextFrame_ * framePeriodMs_; }
  void EmitFramesUpTo(std::uint64_t timeMs);

  std::uint32_t framePeriodMs_;
  FrameSink sink_;
  std::uint64_t now_ = 0;
  std::uint64_t nextFrame_ = 0;
  std::uint64_t framesEnd_ = std::numeric_limits<std::uint64_t>::max();
  bool armed_ = false;
  std::uint32_t period_ = 0;
  std::uint64_t deadline_ = 0;
  std::uint64_t generation_ = 0;
  Tick tick_;
};

}  // namespace tavir
