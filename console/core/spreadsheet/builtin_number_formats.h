#pragma once

#include <string_view>

namespace tavir {

// The code of a number format that workbooks name by id only. Ids 0–49 are the standard ones; the
// ones the standard leaves to the system's locale (currency 5–8, the short date 14 and 22, and the
// East Asian date and time ids 27–36 and 50–58) read as a Chinese (PRC) system shows them, the
// system the console's operators work on. "General" for any other id.
std::string_view BuiltInNumberFormat(int id);
// Ids from here on are General unless a workbook defines them.
inline constexpr int kBuiltInFormatIds = 59;

}  // namespace tavir
