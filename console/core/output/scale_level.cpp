#include "console/core/output/scale_level.h"

namespace tavir {
namespace {

// x as a whole percentage 0..100, rounded up from a remainder of 5/255 on.
constexpr unsigned Percent(unsigned x) {
  unsigned pct = 100u * x / 255u;
  if (100u * x - 255u * pct >= 5u) ++pct;
  return pct;
}

// Row x of the table: pct(x) * y / 100 rounded up from a remainder of 5 on, never above x. The
// product grows by pct(x) with each y, so quotient and remainder are carried along instead of
// divided out: the compilers' limits on constant evaluation allow a table built this way.
constexpr std::array<std::uint8_t, 256> ScaledRow(unsigned x) {
  std::array<std::uint8_t, 256> row{};
  const unsigned pct = Percent(x);
  unsigned quotient = 0;
  unsigned remainder = 0;
  for (unsigned y = 0; y < 256; ++y) {
    const unsigned r = quotient + (remainder >= 5u ? 1u : 0u);
    row[y] = static_cast<std::uint8_t>(r < x ? r : x);
    remainder += pct;
    if (remainder >= 100u) {
      remainder -= 100u;
      ++quotient;
    }
  }
  return row;
}

constexpr std::array<std::array<std::uint8_t, 256>, 256> BuildScaledLevels() {
  std::array<std::array<std::uint8_t, 256>, 256> table{};
  for (unsigned x = 0; x < 256; ++x) table[x] = ScaledRow(x);
  return table;
}

}  // namespace

constinit const std::array<std::array<std::uint8_t, 256>, 256> kScaledLevels = BuildScaledLevels();

}  // namespace tavir
