#pragma once

#include <string>

#include "console/core/spreadsheet/number_format_tokens.h"

namespace tavir {

// How a workbook counts days: serial 1 is 1900-01-01 (with the 1900-02-29 spreadsheet programs
// have always shown), or serial 0 is 1904-01-01.
enum class DateSystem { k1900, k1904 };

// A date-time serial (days, the fraction a time of day) through a date or time section. Seconds are
// rounded to the fraction the section shows, minutes and hours then taken as they stand. Values no
// date can show (negative, beyond 9999) give "########".
std::string FormatDateTime(double serial, const FormatSection& section, DateSystem dates);

}  // namespace tavir
