#include "console/core/playback/fade_clock.h"

namespace tavir {

void FadeClock::StartFade(std::uint16_t fadeTime, std::uint32_t start) {
  Kill();
  if (start > kFullPosition) start = kFullPosition;
  const std::uint32_t d = static_cast<std::uint32_t>(fadeTime) * 10;
  holdMode_ = false;
  counter_ = start;
  lastApplied = 0;
  progress_.store(start, std::memory_order_release);
  std::uint32_t period = 1;
  if (d > kFractionalLimitMs) {
    fractionalMode_.store(false, std::memory_order_relaxed);
    stepSize_ = 1;
    period = (d + 128) / 256;  // nearest millisecond: 1000 ms gives 4
  } else {
    fractionalMode_.store(true, std::memory_order_relaxed);
    increment_ = d == 0 ? 256.0f : 256.0f / static_cast<float>(d);
    accumulator_ = static_cast<float>(start);
  }
  periodMs_.store(period, std::memory_order_relaxed);
  timerRunning_.store(true, std::memory_order_release);
  if (!timer_.Start(period, [this] { return Tick(); })) {
    // A refused timer ends the fade at once; playback goes on.
    timerRunning_.store(false, std::memory_order_release);
    counter_ = kFullPosition;
    progress_.store(kFullPosition, std::memory_order_release);
  }
}

void FadeClock::StartHold(std::uint16_t holdTime) {
  Kill();
  holdDone_.store(false, std::memory_order_release);
  holdMode_ = true;
  if (holdTime == 0) {
    holdDone_.store(true, std::memory_order_release);
    return;
  }
  // 2 ms short: the engine notices the end within its polling step.
  const std::uint32_t period = static_cast<std::uint32_t>(holdTime) * 10 - 2;
  periodMs_.store(period, std::memory_order_relaxed);
  timerRunning_.store(true, std::memory_order_release);
  if (!timer_.Start(period, [this] { return Tick(); })) {
    timerRunning_.store(false, std::memory_order_release);
    holdDone_.store(true, std::memory_order_release);
  }
}

void FadeClock::Kill() {
  timer_.Kill();
  timerRunning_.store(false, std::memory_order_release);
}

void FadeClock::ForcePosition(std::uint32_t position) {
  progress_.store(position > kFullPosition ? kFullPosition : position, std::memory_order_release);
  pacer_.Wake();
}

bool FadeClock::Tick() {
  if (holdMode_) {
    holdDone_.store(true, std::memory_order_release);
    timerRunning_.store(false, std::memory_order_release);
    pacer_.Wake();
    return false;
  }
  if (fractionalMode()) {
    accumulator_ += increment_;
    counter_ = static_cast<std::uint32_t>(accumulator_);
  } else {
    counter_ += stepSize_;
  }
  if (counter_ > kFullPosition) counter_ = kFullPosition;
  progress_.store(counter_, std::memory_order_release);
  const bool more = counter_ < kFullPosition;
  if (!more) timerRunning_.store(false, std::memory_order_release);
  pacer_.Wake();
  return more;
}

}  // namespace tavir
