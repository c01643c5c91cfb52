#include "console/core/output/scale_level.h"

namespace tavir {

std::uint8_t ScaleLevel(std::uint8_t x, std::uint8_t y) {
  // x as a whole percentage 0..100, rounded up from a remainder of 5/255 on.
  unsigned pct = 100u * x / 255u;
  if (100u * x - 255u * pct >= 5u) ++pct;
  const unsigned v = pct * y;
  unsigned r = v / 100u;
  if (v % 100u >= 5u) ++r;
  if (r > 255u) return 255;
  return static_cast<std::uint8_t>(r < x ? r : x);
}

}  // namespace tavir
