#include "console/core/spreadsheet/cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavir {
namespace {

// Beyond this a double has no fraction digits left, and the exponent form is shorter.
constexpr double kLargestPlainWhole = 1e15;

std::string_view WithoutPadding(std::string_view stored) {
  while (!stored.empty() && (stored.front() == ' ' || stored.front() == '+')) stored.remove_prefix(1);
  while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
  return stored;
}

}  // namespace

std::string GeneralNumberText(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  if (value == 0) return "0";  // also -0
  char text[40];
  if (value == std::trunc(value) && std::fabs(value) < kLargestPlainWhole) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.15G", value);
  }
  return text;
}

std::optional<double> ParseStoredNumber(std::string_view stored) {
  stored = WithoutPadding(stored);
  double value = 0;
  const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  if (stored.empty() || error != std::errc() || end != stored.data() + stored.size()) return std::nullopt;
  return value;
}

std::string GeneralNumberText(std::string_view stored) {
  const std::optional<double> value = ParseStoredNumber(stored);
  return value ? GeneralNumberText(*value) : std::string(WithoutPadding(stored));
}

}  // namespace tavir
