#include "console/core/show/scene_time.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavir {
namespace {

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatInt(int value) { return std::to_string(value); }

// The whole and half seconds and the long times both lists share after their sub-second items.
void AppendSecondsItems(std::vector<std::string>& items) {
  for (int n = 1; n <= 10; ++n) {
    items.push_back(FormatInt(n));
    if (n < 5) items.push_back(Format("%4.1f", n + 0.5));
  }
  for (int n = 20; n <= 100; n += 10) items.push_back(FormatInt(n));
  items.push_back("200");
  items.push_back("300");
}

std::vector<std::string> BuildHoldList() {
  std::vector<std::string> items;
  for (int i = 3; i <= 9; ++i) items.push_back(Format("%4.2f", i / 100.0));
  for (int i = 1; i <= 9; ++i) items.push_back(Format("%4.1f", i / 10.0));
  AppendSecondsItems(items);
  return items;
}

std::vector<std::string> BuildFadeList() {
  std::vector<std::string> items{"0"};
  for (int i = 1; i <= 9; ++i) items.push_back(Format("%4.1f", i / 10.0));
  AppendSecondsItems(items);
  return items;
}

}  // namespace

std::uint16_t SecondsToHundredths(std::string_view text) {
  // strtod wants a terminated string; the texts are short list items or cell texts.
  std::string terminated(text);
  const char* begin = terminated.c_str();
  char* end = nullptr;
  double seconds = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(seconds)) return 0;
  // The texts are decimal; the small bias keeps a decimal half such as "0.015" rounding up even
  // where its binary value falls just below the half.
  double hundredths = std::floor(seconds * 100.0 + 0.5 + 1e-7);
  if (hundredths <= 0) return 0;
  if (hundredths >= std::numeric_limits<std::uint16_t>::max()) return std::numeric_limits<std::uint16_t>::max();
  return static_cast<std::uint16_t>(hundredths);
}

std::string FormatSecondsTwoDecimals(std::uint16_t hundredths) { return Format("%4.2f", hundredths / 100.0); }

std::string FormatSecondsOneDecimal(std::uint16_t hundredths) { return Format("%4.1f", hundredths / 100.0); }

std::string FormatTimePoint(std::uint32_t hundredths) {
  const std::uint32_t minutes = hundredths / 6000;
  const std::uint32_t seconds = hundredths / 100 - minutes * 60;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u.%02u", minutes, seconds, hundredths % 100);
  return buffer;
}

const std::vector<std::string>& HoldListTexts() {
  static const std::vector<std::string> items = BuildHoldList();
  return items;
}

const std::vector<std::string>& FadeListTexts() {
  static const std::vector<std::string> items = BuildFadeList();
  return items;
}

}  // namespace tavir
