#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "common/tick_schedule.h"

namespace tavir {

// A thread that runs one periodic tick at absolute deadlines (see TickSchedule), so the period does
// not drift with the time the ticks take. The tick runs on the clock's thread with the clock's lock
// held, which is what lets Stop promise that no tick runs after it returns. The thread starts with
// the first Start, just under the highest real-time priority: ticks are timed here, frames go out on
// the driver's output thread above it.
class DeadlineClock {
 public:
  // `threadName` names the clock's thread (at most 15 characters are kept); it must outlive the clock.
  explicit DeadlineClock(const char* threadName) : threadName_(threadName) {}
  ~DeadlineClock();
  DeadlineClock(const DeadlineClock&) = delete;
  DeadlineClock& operator=(const DeadlineClock&) = delete;

  // Starts the tick, replacing one that runs; false (and nothing changed) for a period of 0 or no tick.
  bool Start(std::uint32_t periodMs, TickSchedule::Tick tick);
  // Ends the tick. Never call it from inside a tick.
  void Stop();

 private:
  void Run();

  const char* threadName_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  TickSchedule schedule_;
  std::thread thread_;
};

}  // namespace tavir
