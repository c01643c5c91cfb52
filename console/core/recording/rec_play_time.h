#pragma once

#include <cstdint>
#include <string>

namespace tavir {

// "00:01:02.345": hours, minutes, seconds of two digits joined by ":", then the milliseconds.
std::string FormatPlayTime(std::uint64_t ms);
// "14:05:09": a time of day, seconds since midnight.
std::string FormatTimeOfDay(int secondsOfDay);
// The timed recording's duration: "01:00:00" from an hour on, else "59:59".
std::string FormatDuration(int seconds);

}  // namespace tavir
