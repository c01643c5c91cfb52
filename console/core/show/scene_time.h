#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavir {

// Seconds typed or chosen as text -> hundredths of a second: the decimal value times 100, rounded
// to the nearest integer (halves up). Text that is not a number gives 0; values beyond the u16 range
// are held at its ends.
std::uint16_t SecondsToHundredths(std::string_view text);

// "%4.2f" and "%4.1f" of hundredths shown in seconds, as the grid writes times read from files.
std::string FormatSecondsTwoDecimals(std::uint16_t hundredths);
std::string FormatSecondsOneDecimal(std::uint16_t hundredths);

// A running time in hundredths as the grid's time-point column shows it: "MM:SS.hh".
std::string FormatTimePoint(std::uint32_t hundredths);

// Texts of the hold and fade lists, in list order, and the items they start on ("1").
const std::vector<std::string>& HoldListTexts();
const std::vector<std::string>& FadeListTexts();
inline constexpr int kDefaultHoldItem = 16;
inline constexpr int kDefaultFadeItem = 10;

}  // namespace tavir
