/*
 * Maps a scroll bar report to a new position by picking a target from the current position, the
 * dragged position or an end, then clamping it.
 */
#include "console/core/base/scroll_codes.h"

#include <algorithm>

namespace tavir {

int NextScrollPosition(int current, ScrollCode code, int dragged, int maximum) {
  int next = current;
  switch (code) {
    case ScrollCode::LineUp:
      next = current - 1;
      break;
    case ScrollCode::LineDown:
      next = current + 1;
      break;
    case ScrollCode::PageUp:
      next = current - kScrollPageUnits;
      break;
    case ScrollCode::PageDown:
      next = current + kScrollPageUnits;
      break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::ThumbPosition:
      next = dragged;
      break;
    case ScrollCode::Top:
      next = 0;
      break;
    case ScrollCode::Bottom:
      next = maximum;
      break;
  }
  // Example: PageDown from 253 with maximum 255 aims at 258 and returns 255.
  return std::clamp(next, 0, maximum);
}

}  // namespace tavir
