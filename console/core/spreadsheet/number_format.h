#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/core/spreadsheet/date_time_format.h"
#include "console/core/spreadsheet/number_format_tokens.h"

namespace tavir {

// A number as a spreadsheet program displays it through a number format code: "General", fixed
// decimals rounded half away from zero ("0.00"), thousands separators ("#,##0"), scaling by 1000
// ("0,"), percent ("0%"), exponents ("0.00E+00"), dates and times ("yyyy-mm-dd", "h:mm:ss",
// "[h]:mm"), literal text, and sections for positive;negative;zero. Conditions and fractions are
// not followed: a fraction format shows the number as General. Codes longer than any program
// allows are General too.
std::string FormatNumber(double value, std::string_view code, DateSystem dates = DateSystem::k1900);

// A format code parsed once, for the many cells that share it.
class NumberFormat {
 public:
  explicit NumberFormat(std::string_view code);
  std::string Format(double value, DateSystem dates) const;
  bool general() const { return general_; }

 private:
  bool general_ = true;
  std::vector<FormatSection> sections_;
};

}  // namespace tavir
