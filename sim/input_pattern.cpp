/*
 * Turns the --input-pattern text into an InputPattern and fills each 1024-byte input frame from
 * it, with universe 0 in the first 512 bytes and universe 1 in the rest.
 */
#include "sim/input_pattern.h"

#include <algorithm>
#include <charconv>

namespace tavir::sim {

std::optional<InputPattern> ParseInputPattern(std::string_view text) {
  if (text == "ramp") return InputPattern{InputPattern::Kind::kRamp, 0};
  if (text == "chase") return InputPattern{InputPattern::Kind::kChase, 0};
  if (text == "count") return InputPattern{InputPattern::Kind::kCount, 0};
  constexpr std::string_view kConstant = "constant:";
  if (text.starts_with(kConstant)) {
    const auto digits = text.substr(kConstant.size());
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "constant:" with no digits, a sign, trailing characters or a value above 255 are all
    // refused.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 255) {
      return std::nullopt;
    }
    return InputPattern{InputPattern::Kind::kConstant, static_cast<std::uint8_t>(value)};
  }
  return std::nullopt;
}

void FillInputFrame(const InputPattern& pattern, std::uint64_t frame, std::span<std::uint8_t, 1024> out) {
  constexpr std::size_t kUniverse = 512;
  switch (pattern.kind) {
    case InputPattern::Kind::kRamp:
      for (std::size_t i = 0; i < kUniverse; ++i) {
        // Channel index 300 gives 44 in universe 0 and 211 in universe 1.
        out[i] = static_cast<std::uint8_t>(i & 0xFF);
        out[kUniverse + i] = static_cast<std::uint8_t>(255 - (i & 0xFF));
      }
      break;
    case InputPattern::Kind::kChase: {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      // Frame 513 lights index 1 of universe 0 and, mirrored, index 510 of universe 1.
      const std::size_t at = frame % kUniverse;
      out[at] = 255;
      out[kUniverse + (kUniverse - 1 - at)] = 255;
      break;
    }
    case InputPattern::Kind::kConstant:
      std::fill(out.begin(), out.end(), pattern.level);
      break;
    case InputPattern::Kind::kCount: {
      // Frame 258 gives 2 on every channel of universe 0 and its complement 253 on universe 1.
      const auto value = static_cast<std::uint8_t>(frame & 0xFF);
      std::fill_n(out.begin(), kUniverse, value);
      std::fill_n(out.begin() + kUniverse, kUniverse, static_cast<std::uint8_t>(~value));
      break;
    }
  }
}

}  // namespace tavir::sim
