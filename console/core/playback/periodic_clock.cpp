#include "console/core/playback/periodic_clock.h"

#include "common/thread_name.h"
#include "common/thread_priority.h"

namespace tavir {
namespace {

// After a stall this long (a suspended machine) the clock starts afresh instead of firing every
// missed tick in a burst.
constexpr int kMaxPeriodsBehind = 50;

}  // namespace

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
  if (periodMs == 0 || !tick) return false;
  {
    std::lock_guard lock(mutex_);
    tick_ = std::move(tick);
    period_ = std::chrono::milliseconds(periodMs);
    next_ = Clock::now() + period_;
    armed_ = true;
    ++generation_;
  }
  changed_.notify_all();
  return true;
}

void PeriodicClock::Kill() {
  {
    std::lock_guard lock(mutex_);
    if (!armed_) return;
    armed_ = false;
    ++generation_;
    tick_ = nullptr;
  }
  changed_.notify_all();
}

void PeriodicClock::Run() {
  NameCurrentThread("tavir-clock");
  // Just under the driver's output thread: fades are timed here, the frames go out there.
  RaiseThreadPriority(1);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      changed_.wait(lock, [this] { return stopping_ || armed_; });
      continue;
    }
    const std::uint64_t generation = generation_;
    if (changed_.wait_until(lock, next_, [&] { return stopping_ || generation_ != generation; })) continue;
    if (!tick_()) {
      armed_ = false;
      tick_ = nullptr;
      continue;
    }
    next_ += period_;
    const Clock::time_point now = Clock::now();
    if (next_ + kMaxPeriodsBehind * period_ < now) next_ = now + period_;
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
