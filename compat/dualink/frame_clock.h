#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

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

// A thread that sleeps to absolute deadlines on the monotonic clock (start + k periods), so frames
// do not drift with the time a tick takes. The tick runs with the clock's lock held, which is what
// lets Stop promise that no tick runs after it returns. The thread starts with the first Start.
class ThreadFrameClock final : public FrameClock {
 public:
  ThreadFrameClock() = default;
  ~ThreadFrameClock() override;
  ThreadFrameClock(const ThreadFrameClock&) = delete;
  ThreadFrameClock& operator=(const ThreadFrameClock&) = delete;

  void Start(std::uint32_t periodMs, Tick tick) override;
  void Stop() override;

 private:
  using Clock = std::chrono::steady_clock;
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool ending_ = false;
  std::uint64_t generation_ = 0;
  Tick tick_;
  Clock::duration period_{};
  Clock::time_point deadline_{};
  std::thread thread_;
};

}  // namespace tavir::compat
