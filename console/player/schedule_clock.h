#pragma once

#include <cstdint>

namespace tavir {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// A local date and time, as the schedules count it: days since 1970-01-01 of the local calendar
// and seconds into that day. Local, not UTC: a schedule's 08:00 is 08:00 on the wall, summer or winter.
struct LocalMoment {
  std::int64_t day = 0;
  int second = 0;

  std::int64_t Ordinal() const { return day * kSecondsPerDay + second; }
  static LocalMoment FromOrdinal(std::int64_t ordinal);
};

// The calendar of a local day.
struct LocalDate {
  int year = 1970;
  int month = 1;     // 1..12
  int monthDay = 1;  // 1..31
  int weekday = 4;   // 1 Monday .. 7 Sunday
};
LocalDate DateOf(std::int64_t day);
std::int64_t DayOf(int year, int month, int monthDay);

// Where the schedules take their time from: the wall clock in local time, and a monotonic clock
// that shows when the wall clock jumped. Tests choose both.
class ScheduleClock {
 public:
  virtual ~ScheduleClock() = default;
  virtual LocalMoment Now() = 0;
  virtual std::uint64_t MonotonicMs() = 0;
};

// The system's clocks: local time through the time zone database, CLOCK_MONOTONIC.
class SystemScheduleClock final : public ScheduleClock {
 public:
  LocalMoment Now() override;
  std::uint64_t MonotonicMs() override;
};

}  // namespace tavir
