#pragma once

#include <atomic>
#include <cstdint>

#include "console/core/playback/timer_service.h"

namespace tavir {

// Times fades and holds. A fade moves `progress` from its start position to 255 in ticks of the
// timer: one step per tick of period fade/256 for fades over 0.5 s, fractional steps every 1 ms for
// shorter ones. A hold ends with the first tick of a timer whose period is the hold time less 2 ms.
// The timer callback publishes the position; the engine polls it.
class FadeClock {
 public:
  static constexpr std::uint32_t kFullPosition = 255;
  // Fades up to this many milliseconds run in fractional mode.
  static constexpr std::uint32_t kFractionalLimitMs = 500;

  FadeClock(TimerService& timer, Pacer& pacer) : timer_(timer), pacer_(pacer) {}
  FadeClock(const FadeClock&) = delete;
  FadeClock& operator=(const FadeClock&) = delete;

  // Starts a fade of `fadeTime` hundredths of a second at position `start` (0..255).
  void StartFade(std::uint16_t fadeTime, std::uint32_t start);
  // Starts timing a hold of `holdTime` hundredths; a hold of 0 is done at once.
  void StartHold(std::uint16_t holdTime);
  // Ends the running timer; the position stays where it stood.
  void Kill();
  // Sets the position from outside (a recall ends the pending fade of a paused engine).
  void ForcePosition(std::uint32_t position);

  std::uint32_t progress() const { return progress_.load(std::memory_order_acquire); }
  bool holdDone() const { return holdDone_.load(std::memory_order_acquire); }
  bool timerRunning() const { return timerRunning_.load(std::memory_order_acquire); }
  // The shape of the last fade started (for the window's diagnostics and the benchmarks).
  std::uint32_t periodMs() const { return periodMs_.load(std::memory_order_relaxed); }
  bool fractionalMode() const { return fractionalMode_.load(std::memory_order_relaxed); }

  // The last position the engine put on the output; reset by StartFade. Engine thread only.
  std::uint32_t lastApplied = 0;

 private:
  bool Tick();

  TimerService& timer_;
  Pacer& pacer_;
  std::atomic<std::uint32_t> progress_{0};
  std::atomic<bool> holdDone_{false};
  std::atomic<bool> timerRunning_{false};
  std::atomic<std::uint32_t> periodMs_{0};
  std::atomic<bool> fractionalMode_{false};
  // Touched by the callback, and by Start... only while no timer runs (Kill waits for the callback).
  std::uint32_t counter_ = 0;
  std::uint32_t stepSize_ = 1;
  float accumulator_ = 0.0f;
  float increment_ = 0.0f;
  bool holdMode_ = false;
};

}  // namespace tavir
