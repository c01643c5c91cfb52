#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "console/core/playback/tick_schedule.h"
#include "console/core/playback/timer_service.h"

namespace tavir {

// The production timer service: one clock thread that sleeps to absolute deadlines on the monotonic
// clock (start + k periods), so the period does not drift with the time the callbacks take. The
// callback runs on the clock thread with the service's lock held, which is what lets Kill promise
// that no tick runs after it returns.
class PeriodicClock final : public TimerService {
 public:
  PeriodicClock();
  ~PeriodicClock() override;
  PeriodicClock(const PeriodicClock&) = delete;
  PeriodicClock& operator=(const PeriodicClock&) = delete;

  bool Start(std::uint32_t periodMs, Tick tick) override;
  void Kill() override;

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  TickSchedule schedule_;
  std::thread thread_;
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
