/*
 * Converts the schedules' count of local days and seconds to calendar dates and back with
 * std::chrono's civil calendar, where day 0 is 1970-01-01. SystemScheduleClock reads the local
 * wall time and the steady clock.
 */
#include "console/player/schedule_clock.h"

#include <chrono>
#include <ctime>

namespace tavir {

LocalMoment LocalMoment::FromOrdinal(std::int64_t ordinal) {
  // Division truncates toward zero, so a negative ordinal is pulled back a day: -1 gives day -1,
  // second 86399.
  std::int64_t day = ordinal / kSecondsPerDay;
  std::int64_t second = ordinal % kSecondsPerDay;
  if (second < 0) {
    second += kSecondsPerDay;
    --day;
  }
  return LocalMoment{day, static_cast<int>(second)};
}

LocalDate DateOf(std::int64_t day) {
  using namespace std::chrono;
  const sys_days days{std::chrono::days{day}};
  const year_month_day ymd{days};
  return LocalDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())),
                   static_cast<int>(weekday{days}.iso_encoding())};
}

std::int64_t DayOf(int year, int month, int monthDay) {
  using namespace std::chrono;
  const sys_days days{std::chrono::year{year} / static_cast<unsigned>(month) /
                      static_cast<unsigned>(monthDay)};
  return days.time_since_epoch().count();
}

LocalMoment SystemScheduleClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int second = local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec > 59 ? 59 : local.tm_sec);
  // tm_year counts from 1900 and tm_mon from 0; the local date becomes a day number here.
  return LocalMoment{DayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), second};
}

std::uint64_t SystemScheduleClock::MonotonicMs() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  // Milliseconds of the steady clock, which does not follow wall clock changes.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace tavir
