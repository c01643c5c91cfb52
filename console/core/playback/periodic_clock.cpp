#include "console/core/playback/periodic_clock.h"

#include "common/thread_name.h"
#include "common/thread_priority.h"

namespace tavir {

PeriodicClock::PeriodicClock() : thread_([this] { Run(); }) {}

PeriodicClock::~PeriodicClock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool PeriodicClock::Start(std::uint32_t periodMs, Tick tick) {
  {
    std::lock_guard lock(mutex_);
    if (!schedule_.Arm(periodMs, std::move(tick))) return false;
  }
  changed_.notify_all();
  return true;
}

void PeriodicClock::Kill() {
  {
    std::lock_guard lock(mutex_);
    if (!schedule_.Disarm()) return;
  }
  changed_.notify_all();
}

void PeriodicClock::Run() {
  NameCurrentThread("tavir-clock");
  // Just under the driver's output thread: fades are timed here, the frames go out there.
  RaiseThreadPriority(1);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!schedule_.armed()) {
      changed_.wait(lock, [this] { return stopping_ || schedule_.armed(); });
      continue;
    }
    const std::uint64_t generation = schedule_.generation();
    const auto replaced = [&] { return stopping_ || schedule_.generation() != generation; };
    if (changed_.wait_until(lock, schedule_.next(), replaced)) continue;
    schedule_.TickDone(schedule_.tick()());
  }
}

void WakeablePacer::Wait(std::uint32_t ms) {
  std::unique_lock lock(mutex_);
  // A wake-up that came while nobody waited still counts: the waiter has not yet seen its news.
  woken_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pending_; });
  pending_ = false;
}

void WakeablePacer::Wake() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_all();
}

}  // namespace tavir
