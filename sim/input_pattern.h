#pragma once

// What the simulated box's "external console" sends in input mode.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavir::sim {

struct InputPattern {
  enum class Kind {
    kRamp,      // universe 0 channel i = i mod 256, universe 1 = 255 - that; never changes
    kChase,     // one channel at full, moving one channel per frame; universe 1 mirrors it
    kConstant,  // every channel at `level`
    kCount,     // every channel of universe 0 at the frame number mod 256, universe 1 its complement
  };
  Kind kind = Kind::kRamp;
  std::uint8_t level = 0;
};

// "ramp", "chase", "count" or "constant:N" (N 0-255); nothing for anything else.
std::optional<InputPattern> ParseInputPattern(std::string_view text);

// Levels of both universes (1024 bytes, universe 0 first) for input frame `frame`.
void FillInputFrame(const InputPattern& pattern, std::uint64_t frame, std::span<std::uint8_t, 1024> out);

}  // namespace tavir::sim
