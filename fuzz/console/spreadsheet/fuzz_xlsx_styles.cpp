// Fuzzes the ".xlsx" styles part: formats and cell styles of any shape, then a number shown through
// each of the first styles and one beyond them.

#include <cstdint>
#include <string_view>

#include "console/core/spreadsheet/xlsx_styles.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CellNumberFormats formats =
      ParseXlsxStyles(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t style = 0; style <= std::min<std::size_t>(formats.styleCount(), 16); ++style) {
    (void)formats.Display(45322.75, style);
    (void)formats.DisplayStored("-1234.5", style);
  }
  return 0;
}
