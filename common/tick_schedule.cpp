#include "common/tick_schedule.h"

namespace tavir {

bool TickSchedule::Arm(std::uint32_t periodMs, Tick tick) {
  if (periodMs == 0 || !tick) return false;
  tick_ = std::move(tick);
  period_ = std::chrono::milliseconds(periodMs);
  next_ = Clock::now() + period_;
  armed_ = true;
  ++generation_;
  return true;
}

bool TickSchedule::Disarm() {
  if (!armed_) return false;
  armed_ = false;
  tick_ = nullptr;
  ++generation_;
  return true;
}

void TickSchedule::TickDone(bool more) {
  if (!more) {
    armed_ = false;
    tick_ = nullptr;
    return;
  }
  next_ += period_;
  const Clock::time_point now = Clock::now();
  if (next_ + kMaxPeriodsBehind * period_ < now) next_ = now + period_;
}

}  // namespace tavir
