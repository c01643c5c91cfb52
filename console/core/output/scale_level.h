#pragma once

#include <cstdint>

namespace tavir {

// Percentage scaling of a level: y percent-steps of x, rounded the way the console always has. Used by
// fades (x = scene level, y = fade position) and by the master (x = master, y = channel level). The
// result never exceeds x.
std::uint8_t ScaleLevel(std::uint8_t x, std::uint8_t y);

}  // namespace tavir
