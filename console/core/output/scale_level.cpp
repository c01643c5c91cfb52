#include "console/core/output/scale_level.h"

namespace tavir {
namespace {

constexpr std::uint8_t ComputeScaledLevel(unsigned x, unsigned y) {
  // x as a whole percentage 0..100, rounded up from a remainder of 5/255 on.
  unsigned pct = 100u * x / 255u;
  if (100u * x - 255u * pct >= 5u) ++pct;
  const unsigned v = pct * y;
  unsigned r = v / 100u;
  if (v % 100u >= 5u) ++r;
  if (r > 255u) return 255;
  return static_cast<std::uint8_t>(r < x ? r : x);
}

constexpr std::array<std::array<std::uint8_t, 256>, 256> BuildScaledLevels() {
  std::array<std::array<std::uint8_t, 256>, 256> table{};
  for (unsigned x = 0; x < 256; ++x) {
    for (unsigned y = 0; y < 256; ++y) table[x][y] = ComputeScaledLevel(x, y);
  }
  return table;
}

}  // namespace

constinit const std::array<std::array<std::uint8_t, 256>, 256> kScaledLevels = BuildScaledLevels();

}  // namespace tavir
