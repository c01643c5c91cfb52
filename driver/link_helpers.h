#pragma once

// What the link state's source files share beyond the class itself. Internal to the driver.

#include <chrono>
#include <mutex>

#include "driver/link_state.h"

namespace tavir::vxusbdmx {

// Back-off after a failed write or read, so a vanished device never makes a thread spin.
inline constexpr int kErrorBackoffMs = 5;
// Safety net on waits that normally end through a wake-up.
inline constexpr int kLongWaitMs = 1000;

template <typename Predicate>
void LinkState::WaitUntil(Predicate predicate, int ms) {
  std::unique_lock lock(wakeMutex_);
  wakeCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load() != 0 || predicate(); });
}

}  // namespace tavir::vxusbdmx
