// Fuzzes the console's reading of what the ".xls" reader program writes: whatever a crashed or
// subverted reader sends, the console refuses it with one of the operator's reasons or stores a
// sheet within its used range and limits.

#include <cstdint>
#include <string_view>

#include "console/core/spreadsheet/xls_reader_output.h"
#include "fuzz/console/spreadsheet/sheet_checks.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<SheetTexts> sheet =
      ParseXlsReaderOutput(std::string_view(reinterpret_cast<const char*>(data), size), kFuzzLimits);
  if (sheet) {
    CheckSheet(sheet.value());
  } else {
    CheckRefusal(sheet.error().message);
  }
  return 0;
}
