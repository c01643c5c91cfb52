#include "console/core/recording/rec_play_clock.h"

namespace tavir {

bool RecPlayClock::Run(RecPlayDirection direction, std::uint32_t periodMs) {
  timer_.Kill();
  direction_.store(direction);
  runState_.store(RecPlayRunState::kRunning);
  if (timer_.Start(periodMs, [this] { return OnTick(); })) return true;
  runState_.store(RecPlayRunState::kIdle);
  return false;
}

void RecPlayClock::Pause() {
  timer_.Kill();
  runState_.store(RecPlayRunState::kPaused);
}

void RecPlayClock::Stop() {
  // Idle first, so that a tick already past the timer's gate does nothing more.
  runState_.store(RecPlayRunState::kIdle);
  timer_.Kill();
}

bool RecPlayClock::OnTick() {
  std::lock_guard lock(tickMutex_);
  if (runState_.load() != RecPlayRunState::kRunning) return true;
  const Tick& tick = direction_.load() == RecPlayDirection::kRecording ? recorderTick_ : playerTick_;
  return tick ? tick() : true;
}

}  // namespace tavir
