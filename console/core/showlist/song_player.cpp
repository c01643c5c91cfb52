#include "console/core/showlist/song_player.h"

#include <cmath>
#include <cstdio>

namespace tavir {

std::string SongLengthText(double seconds) {
  const long long whole = seconds > 0 ? std::llround(seconds) : 0;
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace tavir
