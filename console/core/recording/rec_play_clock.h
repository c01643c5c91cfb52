#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "console/core/playback/timer_service.h"

namespace tavir {

enum class RecPlayRunState : std::uint8_t { kIdle, kRunning, kPaused };
enum class RecPlayDirection : std::uint8_t { kRecording, kPlaying };

// The one periodic clock the recorder and the recorded-program player share, so that recording and
// playback exclude each other. Each tick runs the recorder's or the player's tick, by the direction,
// under the tick lock; the window's thread takes the same lock for anything that touches what a tick
// touches (a frame step, a jump), so a step never interleaves with a tick.
class RecPlayClock {
 public:
  // Returns false to end the clock from inside the tick (capacity reached, end of file).
  using Tick = std::function<bool()>;

  explicit RecPlayClock(TimerService& timer) : timer_(timer) {}
  ~RecPlayClock() { timer_.Kill(); }
  RecPlayClock(const RecPlayClock&) = delete;
  RecPlayClock& operator=(const RecPlayClock&) = delete;

  // Set once, before the clock first runs.
  void SetRecorderTick(Tick tick) { recorderTick_ = std::move(tick); }
  void SetPlayerTick(Tick tick) { playerTick_ = std::move(tick); }

  // Starts (or restarts after a pause) the ticks of `direction` every `periodMs`; false when the
  // timer refuses, leaving the clock idle.
  bool Run(RecPlayDirection direction, std::uint32_t periodMs);
  // Stops the ticks and keeps the direction; the run state becomes paused.
  void Pause();
  // Stops the ticks; the run state becomes idle. Never call it while holding the tick lock.
  void Stop();
  // Switches the direction without running (a recording that ends hands the clock to the player).
  void SetDirection(RecPlayDirection direction) { direction_.store(direction); }

  RecPlayRunState runState() const { return runState_.load(); }
  RecPlayDirection direction() const { return direction_.load(); }
  bool RecorderActive() const {
    return direction() == RecPlayDirection::kRecording && runState() != RecPlayRunState::kIdle;
  }
  bool PlayerActive() const {
    return direction() == RecPlayDirection::kPlaying && runState() != RecPlayRunState::kIdle;
  }

  // Held while a tick runs; the window's thread holds it around its own reads of the reader.
  std::unique_lock<std::mutex> TickLock() { return std::unique_lock(tickMutex_); }
  // A tick that ends the clock from inside sets the run state idle through this.
  void MarkIdleFromTick() { runState_.store(RecPlayRunState::kIdle); }

 private:
  bool OnTick();

  TimerService& timer_;
  Tick recorderTick_;
  Tick playerTick_;
  std::atomic<RecPlayRunState> runState_{RecPlayRunState::kIdle};
  std::atomic<RecPlayDirection> direction_{RecPlayDirection::kPlaying};
  std::mutex tickMutex_;
};

}  // namespace tavir
