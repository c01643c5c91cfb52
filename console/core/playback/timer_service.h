#pragma once

#include <cstdint>
#include <functional>

namespace tavir {

// A periodic timer of 1 ms resolution that calls back on its own thread. The production service is a
// clock thread (PeriodicClock); tests drive a hand-made one tick by tick.
class TimerService {
 public:
  // Called once per period; returns false to end the timer from inside the callback.
  using Tick = std::function<bool()>;

  virtual ~TimerService() = default;
  // Starts the timer, replacing one that runs; false when the service refuses the timer.
  virtual bool Start(std::uint32_t periodMs, Tick tick) = 0;
  // Ends the timer. When it returns no tick runs and none will; never call it from inside a tick.
  virtual void Kill() = 0;
};

// How the engine and the commands wait: up to `ms` milliseconds, less when woken. Every timer tick
// and every command that changes the play state wakes the waiters, so the engine can wait long and
// still react at once; it checks its conditions after every wait, so an early return is harmless.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void Wait(std::uint32_t ms) = 0;
  // Ends the current waits early (a tick published a new position, a command changed the state).
  virtual void Wake() = 0;
};

}  // namespace tavir
