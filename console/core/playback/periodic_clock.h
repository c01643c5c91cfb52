#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "common/deadline_clock.h"
#include "console/core/playback/timer_service.h"

namespace tavir {

// The production timer service: a clock thread that ticks at absolute deadlines on the monotonic
// clock (start + k periods), so the period does not drift with the time the callbacks take.
class PeriodicClock final : public TimerService {
 public:
  PeriodicClock() = default;
  PeriodicClock(const PeriodicClock&) = delete;
  PeriodicClock& operator=(const PeriodicClock&) = delete;

  bool Start(std::uint32_t periodMs, Tick tick) override { return clock_.Start(periodMs, std::move(tick)); }
  void Kill() override { clock_.Stop(); }

 private:
  DeadlineClock clock_{"tavir-clock"};
};

// The production pacer: a timed wait on a condition variable that ticks and commands cut short. A
// wake-up is latched until the next wait, so none is lost between a check and the wait after it.
class WakeablePacer final : public Pacer {
 public:
  void Wait(std::uint32_t ms) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

}  // namespace tavir
