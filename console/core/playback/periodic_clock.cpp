#include "console/core/playback/periodic_clock.h"

#include <chrono>

namespace tavir {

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
