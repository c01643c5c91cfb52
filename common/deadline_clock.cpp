#include "common/deadline_clock.h"

#include "common/thread_name.h"
#include "common/thread_priority.h"

namespace tavir {

DeadlineClock::~DeadlineClock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool DeadlineClock::Start(std::uint32_t periodMs, TickSchedule::Tick tick) {
  {
    std::lock_guard lock(mutex_);
    if (!schedule_.Arm(periodMs, std::move(tick))) return false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
  return true;
}

void DeadlineClock::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!schedule_.Disarm()) return;
  }
  changed_.notify_all();
}

void DeadlineClock::Run() {
  NameCurrentThread(threadName_);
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

}  // namespace tavir
