#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/tick_schedule.h"
#include "console/core/playback/timer_service.h"

namespace tavir {

// A timer service and a pacer in one, without a thread of its own: the thread that waits runs the
// ticks that fall due, sleeping to the next absolute deadline (start + k periods on the monotonic
// clock). The engine waits between fade steps, so each tick costs the engine's thread one wake-up
// and no clock thread has to wake it. Kill waits for a tick that is running elsewhere, so it keeps
// the promise that no tick runs after it returns.
class DeadlinePacer final : public TimerService, public Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  DeadlinePacer() = default;
  DeadlinePacer(const DeadlinePacer&) = delete;
  DeadlinePacer& operator=(const DeadlinePacer&) = delete;

  bool Start(std::uint32_t periodMs, Tick tick) override;
  void Kill() override;
  // Returns after `ms` milliseconds, after a Wake, or after running the ticks that fell due.
  void Wait(std::uint32_t ms) override;
  void Wake() override;

 private:
  // Runs the ticks that are due, each with the lock released; false when none was due.
  bool RunDueTicks(std::unique_lock<std::mutex>& lock);
  // Waits until a tick running on another thread has ended.
  void AwaitTickEnd(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool ticking_ = false;
  int commandsWaiting_ = 0;
  std::thread::id tickingThread_;
  TickSchedule schedule_;
};

}  // namespace tavir
