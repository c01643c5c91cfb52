#include "console/core/playback/deadline_pacer.h"

namespace tavir {

bool DeadlinePacer::Start(std::uint32_t periodMs, Tick tick) {
  if (periodMs == 0 || !tick) return false;
  {
    std::unique_lock lock(mutex_);
    // A tick running on another thread finishes with the old timer first.
    AwaitTickEnd(lock);
    schedule_.Arm(periodMs, std::move(tick));
  }
  changed_.notify_all();
  return true;
}

void DeadlinePacer::Kill() {
  {
    std::unique_lock lock(mutex_);
    AwaitTickEnd(lock);
    if (!schedule_.Disarm()) return;
  }
  changed_.notify_all();
}

void DeadlinePacer::AwaitTickEnd(std::unique_lock<std::mutex>& lock) {
  if (!ticking_ || tickingThread_ == std::this_thread::get_id()) return;
  // The waiting thread runs no further overdue tick once this tick ends: the command comes first.
  ++commandsWaiting_;
  changed_.wait(lock, [this] { return !ticking_; });
  --commandsWaiting_;
}

bool DeadlinePacer::RunDueTicks(std::unique_lock<std::mutex>& lock) {
  bool ran = false;
  while (!ticking_ && commandsWaiting_ == 0 && schedule_.due(Clock::now())) {
    const std::uint64_t generation = schedule_.generation();
    Tick tick = schedule_.tick();
    ticking_ = true;
    tickingThread_ = std::this_thread::get_id();
    lock.unlock();
    const bool more = tick();
    lock.lock();
    ticking_ = false;
    ran = true;
    changed_.notify_all();  // a Kill or Start elsewhere may wait for the tick to end
    if (generation != schedule_.generation()) break;  // restarted or killed meanwhile: that timer rules now
    schedule_.TickDone(more);
    if (!more) break;
  }
  return ran;
}

void DeadlinePacer::Wait(std::uint32_t ms) {
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock lock(mutex_);
  for (;;) {
    // A wake-up that came while nobody waited still counts: the waiter has not yet seen its news.
    if (pending_) break;
    if (RunDueTicks(lock)) break;
    const Clock::time_point now = Clock::now();
    if (now >= limit) break;
    const bool tickComing = schedule_.armed() && !ticking_ && commandsWaiting_ == 0;
    const Clock::time_point until = tickComing && schedule_.next() < limit ? schedule_.next() : limit;
    const std::uint64_t generation = schedule_.generation();
    changed_.wait_until(lock, until, [&] { return pending_ || schedule_.generation() != generation; });
  }
  pending_ = false;
}

void DeadlinePacer::Wake() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  changed_.notify_all();
}

}  // namespace tavir
