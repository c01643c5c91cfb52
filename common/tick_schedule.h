#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tavir {

// What a periodic timer keeps (the console's clocks, Dualink's recorder clock): the tick, its period,
// the next deadline on the monotonic clock (start + k periods, so the period does not drift with the
// time the ticks take) and a generation that changes with every Arm and Disarm, so a wait or a
// running tick can tell that its timer was replaced. Not thread-safe: the owner holds its own lock
// around every call.
class TickSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  // Called once per period; returns false to end the timer from inside.
  using Tick = std::function<bool()>;

  // A new timer whose first tick is one period from now; false (and nothing changed) for a period of
  // 0 or no tick.
  bool Arm(std::uint32_t periodMs, Tick tick);
  // Ends the timer; false when none was armed.
  bool Disarm();
  // After a tick that returned `more`: the timer ends when it asked to, else its deadline moves on one
  // period, or starts afresh after a stall (a suspended machine) instead of running every missed
  // tick in a burst.
  void TickDone(bool more);

  bool armed() const { return armed_; }
  std::uint64_t generation() const { return generation_; }
  Clock::time_point next() const { return next_; }
  bool due(Clock::time_point now) const { return armed_ && now >= next_; }
  const Tick& tick() const { return tick_; }

 private:
  static constexpr int kMaxPeriodsBehind = 50;

  bool armed_ = false;
  std::uint64_t generation_ = 0;
  Tick tick_;
  Clock::duration period_{};
  Clock::time_point next_{};
};

}  // namespace tavir
