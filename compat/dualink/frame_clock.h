#pragma once

#include <cstdint>
#include <functional>

#include "common/deadline_clock.h"

namespace tavir::compat {

// The recorder's periodic frame clock. Tests drive a hand-made one tick by tick.
class FrameClock {
 public:
  // Called once per period on the clock's thread; returns false to end the clock from inside.
  using Tick = std::function<bool()>;

  virtual ~FrameClock() = default;
  virtual void Start(std::uint32_t periodMs, Tick tick) = 0;
  // When it returns no tick runs and none will. Never called from inside a tick.
  virtual void Stop() = 0;
};

// The production frame clock: a thread that ticks at absolute deadlines on the monotonic clock
// (start + k periods), so frames do not drift with the time a tick takes.
class ThreadFrameClock final : public FrameClock {
 public:
  ThreadFrameClock() = default;
  ThreadFrameClock(const ThreadFrameClock&) = delete;
  ThreadFrameClock& operator=(const ThreadFrameClock&) = delete;

  void Start(std::uint32_t periodMs, Tick tick) override { clock_.Start(periodMs, std::move(tick)); }
  void Stop() override { clock_.Stop(); }

 private:
  DeadlineClock clock_{"dualink-frames"};
};

}  // namespace tavir::compat
