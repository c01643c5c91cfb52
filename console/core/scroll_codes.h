#pragma once

namespace tavir {

// How a scroll bar was moved, as the window reports it.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom };

// The new position of a 0..255 fader (top = 0): lines move by 1, pages by 5, a drag to where it was
// dragged; always held inside 0..255.
int NextFaderPosition(int current, ScrollCode code, int dragged);

}  // namespace tavir
