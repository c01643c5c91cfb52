#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavir {

// The box clock's answer to a clock request (hard command 203 fetches it).
struct ClockReading {
  int year = 2000;  // full year
  int month = 1;
  int day = 1;
  int weekday = 0;  // 0 = Sunday ... 6 = Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int correction = 0;  // ADJ: seconds the clock runs fast per 30 days
};

inline constexpr std::size_t kClockReplyBytes = 10;

// The 10-byte reply: year - 2000, month, day, weekday, hour, minute, second, correction, two unused
// bytes. Nothing when it is short or its weekday names no day (the weekday picks a name from a table).
std::optional<ClockReading> ParseClockReply(std::span<const std::uint8_t> reply);

}  // namespace tavir
