#include "console/core/recording/rec_play_time.h"

#include <cstdio>

namespace tavir {

std::string FormatPlayTime(std::uint64_t ms) {
  const std::uint64_t seconds = ms / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60), static_cast<unsigned long long>(ms % 1000));
  return text;
}

std::string FormatTimeOfDay(int secondsOfDay) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", secondsOfDay / 3600 % 100, secondsOfDay / 60 % 60,
                secondsOfDay % 60);
  return text;
}

std::string FormatDuration(int seconds) {
  if (seconds >= 3600) return FormatTimeOfDay(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

}  // namespace tavir
