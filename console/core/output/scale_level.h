#pragma once

#include <array>
#include <cstdint>

namespace tavir {

// ScaleLevel for every pair, worked out once: a fade step scales 1024 channels about once a
// millisecond, and a lookup costs a fraction of the divisions.
extern const std::array<std::array<std::uint8_t, 256>, 256> kScaledLevels;

// Percentage scaling of a level: y percent-steps of x, rounded the way the console always has. Used by
// fades (x = scene level, y = fade position) and by the master (x = master, y = channel level). The
// result never exceeds x.
inline std::uint8_t ScaleLevel(std::uint8_t x, std::uint8_t y) {
  return kScaledLevels[x][y];
}

}  // namespace tavir
