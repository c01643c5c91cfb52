#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "console/core/playback/timer_service.h"

namespace tavir::testing {

// A timer service and pacer driven by hand, in whole milliseconds of simulated time. Waiting
// advances the time, running due ticks and scheduled actions on the caller's thread, so the engine
// and the "window" take turns deterministically: an action scheduled At(t) runs as if the window's
// thread acted at time t while the engine waited.
class ManualClock : public TimerService, public Pacer {
 public:
  std::uint64_t now() const { return now_; }
  bool armed() const { return armed_; }
  std::uint32_t period() const { return period_; }
  int starts() const { return starts_; }
  void RefuseTimers(bool refuse) { refuse_ = refuse; }

  // Runs `action` when the simulated time reaches `ms`.
  void At(std::uint64_t ms, std::function<void()> action) { actions_.emplace(ms, std::move(action)); }
  // A bound on simulated time: reaching it runs `onLimit` (which must end the run) and fails the test.
  void SetLimit(std::uint64_t ms, std::function<void()> onLimit) {
    limit_ = ms;
    onLimit_ = std::move(onLimit);
  }

  bool Start(std::uint32_t periodMs, Tick tick) override {
    if (refuse_ || periodMs == 0) return false;
    tick_ = std::move(tick);
    period_ = periodMs;
    deadline_ = now_ + periodMs;
    armed_ = true;
    ++starts_;
    return true;
  }
  void Kill() override {
    armed_ = false;
    tick_ = nullptr;
  }
  // Like the production pacer: up to `ms`, returning early after a millisecond in which a tick or an
  // action ran (they are what wakes the engine).
  void Wait(std::uint32_t ms) override {
    for (std::uint32_t i = 0; i < ms; ++i) {
      if (Step()) return;
    }
  }
  void Wake() override {}

  void Advance(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) Step();
  }

 private:
  // One millisecond; true when a tick or an action ran in it.
  bool Step() {
    bool woke = false;
    ++now_;
    if (armed_ && deadline_ <= now_) {
      woke = true;
      deadline_ += period_;
      Tick tick = tick_;
      if (!tick()) {
        armed_ = false;
        tick_ = nullptr;
      }
    }
    while (!actions_.empty() && actions_.begin()->first <= now_) {
      auto action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      action();
      woke = true;
    }
    if (limit_ != 0 && now_ >= limit_ && onLimit_) {
      ADD_FAILURE() << "simulated time limit of " << limit_ << " ms reached";
      auto onLimit = std::move(onLimit_);
      onLimit_ = nullptr;
      onLimit();
      woke = true;
    }
    return woke;
  }

  std::uint64_t now_ = 0;
  bool armed_ = false;
  bool refuse_ = false;
  int starts_ = 0;
  std::uint32_t period_ = 0;
  std::uint64_t deadline_ = 0;
  Tick tick_;
  std::multimap<std::uint64_t, std::function<void()>> actions_;
  std::uint64_t limit_ = 0;
  std::function<void()> onLimit_;
};

}  // namespace tavir::testing
