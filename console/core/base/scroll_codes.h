#pragma once

namespace tavir {

// How a scroll bar was moved, as the window reports it.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom };

// How many units a page moves on the console's scroll bars; a line moves one.
inline constexpr int kScrollPageUnits = 5;

// The new position of a scroll bar running 0..`maximum`: lines move by 1, pages by
// kScrollPageUnits, a drag to where it was dragged, top and bottom to the ends; always held inside
// 0..`maximum`.
int NextScrollPosition(int current, ScrollCode code, int dragged, int maximum);

// The same for a 0..255 fader (top = 0).
inline int NextFaderPosition(int current, ScrollCode code, int dragged) {
  return NextScrollPosition(current, code, dragged, 255);
}

}  // namespace tavir
