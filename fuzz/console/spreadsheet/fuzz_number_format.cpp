// Fuzzes the number formatter: the first eight bytes are the number, the rest the format code, as a
// workbook's styles would name it. Whatever the code, the text stays short.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/core/spreadsheet/number_format.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string_view code(reinterpret_cast<const char*>(data + sizeof value), size - sizeof value);
  for (DateSystem dates : {DateSystem::k1900, DateSystem::k1904}) {
    // A 255-character code of digits around a number of 309 digits is the longest text there is.
    if (FormatNumber(value, code, dates).size() > 4096) std::abort();
  }
  return 0;
}
