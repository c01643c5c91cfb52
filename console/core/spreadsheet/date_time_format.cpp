#include "console/core/spreadsheet/date_time_format.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavir {
namespace {

constexpr const char* kNoDate = "########";
// 9999-12-31 is the last day a spreadsheet program shows.
constexpr double kFirstSerialBeyond = 2958466;
constexpr std::int64_t kSecondsPerDay = 86400;

constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy =
      (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), static_cast<int>(m), static_cast<int>(d)};
}

// The date of a whole serial day and its weekday (0 Sunday).
CivilDate DateOfSerial(std::int64_t day, DateSystem dates, int& weekday) {
  if (dates == DateSystem::k1904) {
    weekday = static_cast<int>((day + 5) % 7);  // 1904-01-01 was a Friday
    return CivilFromDays(DaysFromCivil(1904, 1, 1) + day);
  }
  weekday = static_cast<int>((day + 6) % 7);  // as the 1900 system counts: day 1 a Sunday
  if (day == 0) return {1900, 1, 0};
  if (day == 60) return {1900, 2, 29};
  // Days before the leap day that never was count from 1899-12-31, later ones from 1899-12-30.
  return CivilFromDays(DaysFromCivil(1899, 12, day < 60 ? 31 : 30) + day);
}

std::string Padded(std::int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
  return text;
}

}  // namespace

std::string FormatDateTime(double serial, const FormatSection& section, DateSystem dates) {
  if (!std::isfinite(serial) || serial < 0 || serial >= kFirstSerialBeyond) return kNoDate;
  int subsecondDigits = 0;
  bool twelveHours = false;
  for (const FormatToken& token : section.tokens) {
    if (token.kind == FormatTokenKind::kSubsecond) subsecondDigits = std::max(subsecondDigits, token.count);
    if (token.kind == FormatTokenKind::kAmPm) twelveHours = true;
  }
  std::int64_t unitsPerSecond = 1;
  for (int i = 0; i < subsecondDigits; ++i) unitsPerSecond *= 10;
  const std::int64_t units = std::llround(serial * static_cast<double>(kSecondsPerDay * unitsPerSecond));
  const std::int64_t totalSeconds = units / unitsPerSecond;
  const std::int64_t subsecond = units % unitsPerSecond;
  const std::int64_t day = totalSeconds / kSecondsPerDay;
  const std::int64_t secondOfDay = totalSeconds % kSecondsPerDay;
  const int hour = static_cast<int>(secondOfDay / 3600);
  const int minute = static_cast<int>(secondOfDay / 60 % 60);
  const int second = static_cast<int>(secondOfDay % 60);
  int weekday = 0;
  const CivilDate date = DateOfSerial(day, dates, weekday);
  if (date.year > 9999) return kNoDate;

  std::string text;
  for (const FormatToken& token : section.tokens) {
    switch (token.kind) {
      case FormatTokenKind::kDatePart:
        switch (token.letter) {
          case 'y':
            text += token.count <= 2 ? Padded(date.year % 100, 2) : Padded(date.year, 4);
            break;
          case 'm':
            if (token.count <= 2) {
              text += Padded(date.month, token.count);
            } else {
              const std::string name = kMonthNames[static_cast<std::size_t>(date.month - 1)];
              text += token.count == 3 ? name.substr(0, 3) : token.count == 4 ? name : name.substr(0, 1);
            }
            break;
          case 'd':
            if (token.count <= 2) {
              text += Padded(date.day, token.count);
            } else {
              const std::string name = kDayNames[static_cast<std::size_t>(weekday)];
              text += token.count == 3 ? name.substr(0, 3) : name;
            }
            break;
          case 'h':
            text += Padded(twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour, std::min(token.count, 2));
            break;
          case 'M':
            text += Padded(minute, std::min(token.count, 2));
            break;
          case 's':
            text += Padded(second, std::min(token.count, 2));
            break;
          default:
            break;
        }
        break;
      case FormatTokenKind::kSubsecond:
        text += '.' + Padded(subsecond, subsecondDigits).substr(0, static_cast<std::size_t>(token.count));
        break;
      case FormatTokenKind::kElapsed: {
        const std::int64_t perUnit = token.letter == 'h' ? 3600 : token.letter == 'm' ? 60 : 1;
        text += Padded(totalSeconds / perUnit, std::min(token.count, 20));
        break;
      }
      case FormatTokenKind::kAmPm:
        text += hour < 12 ? token.text : token.after;
        break;
      case FormatTokenKind::kLiteral:
        text += token.text;
        break;
      default:
        break;
    }
  }
  return text;
}

}  // namespace tavir
