#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavir {

// A number as a spreadsheet's general format shows it: whole numbers without a fraction ("3", not
// "3.0"), others with the digits they need up to 15 significant ones ("1.259").
std::string GeneralNumberText(double value);
// The same for a number stored as text in a workbook; text that is no number stays as it is.
std::string GeneralNumberText(std::string_view stored);
// A number stored as text in a workbook ("1.2589999999999999", " 3", "1E3"); nothing for other text.
std::optional<double> ParseStoredNumber(std::string_view stored);

}  // namespace tavir
