#include "compat/dualink/frame_clock.h"

#include "common/thread_priority.h"

namespace tavir::compat {

ThreadFrameClock::~ThreadFrameClock() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadFrameClock::Start(std::uint32_t periodMs, Tick tick) {
  if (periodMs == 0 || !tick) return;
  {
    std::lock_guard lock(mutex_);
    tick_ = std::move(tick);
    period_ = std::chrono::milliseconds(periodMs);
    deadline_ = Clock::now() + period_;
    ++generation_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void ThreadFrameClock::Stop() {
  {
    std::lock_guard lock(mutex_);
    tick_ = nullptr;
    ++generation_;
  }
  changed_.notify_all();
}

void ThreadFrameClock::Run() {
  // Just under the output thread: frames are sampled here, they go out there.
  RaiseThreadPriority(1);
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (!tick_) {
      changed_.wait(lock, [this] { return ending_ || tick_ != nullptr; });
      continue;
    }
    const std::uint64_t generation = generation_;
    if (changed_.wait_until(lock, deadline_, [&] { return ending_ || generation_ != generation; })) continue;
    if (!tick_()) {
      tick_ = nullptr;
      continue;
    }
    deadline_ += period_;
    // After a long stall (a suspended machine) start afresh rather than fire the missed frames.
    if (deadline_ + 50 * period_ < Clock::now()) deadline_ = Clock::now() + period_;
  }
}

}  // namespace tavir::compat
