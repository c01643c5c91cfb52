#pragma once

#include <cstdint>

#include "console/player/schedule_clock.h"

namespace tavir::testing {

// A schedule clock set by hand: time passes on both clocks, or the wall clock alone jumps.
class FakeScheduleClock final : public ScheduleClock {
 public:
  explicit FakeScheduleClock(LocalMoment start = {}) : wall_(start.Ordinal()) {}

  LocalMoment Now() override { return LocalMoment::FromOrdinal(wall_); }
  std::uint64_t MonotonicMs() override { return monotonicMs_; }

  void Pass(std::int64_t seconds) {
    wall_ += seconds;
    monotonicMs_ += static_cast<std::uint64_t>(seconds) * 1000;
  }
  void PassMs(std::uint64_t ms) { monotonicMs_ += ms; }
  void Jump(std::int64_t seconds) { wall_ += seconds; }

 private:
  std::int64_t wall_;
  std::uint64_t monotonicMs_ = 1'000'000;
};

// Local moment of a calendar date and time.
inline LocalMoment At(int year, int month, int day, int hour, int minute, int second = 0) {
  return LocalMoment{DayOf(year, month, day), hour * 3600 + minute * 60 + second};
}

}  // namespace tavir::testing
