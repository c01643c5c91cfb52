#include "console/core/spreadsheet/cell_text.h"

#include <algorithm>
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

// A whole number written as the general format shows it ("255", "-3"): most cells of a scene sheet
// are, and need no conversion.
bool IsPlainWhole(std::string_view text) {
  if (text == "0") return true;
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty() || text.size() > 15 || text.front() == '0') return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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
  stored = WithoutPadding(stored);
  if (IsPlainWhole(stored)) return std::string(stored);
  const std::optional<double> value = ParseStoredNumber(stored);
  return value ? GeneralNumberText(*value) : std::string(stored);
}

}  // namespace tavir
