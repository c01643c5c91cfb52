#include "console/core/spreadsheet/xlsx_cell.h"

#include <charconv>

#include "console/core/spreadsheet/cell_number_formats.h"
#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/xlsx_shared_strings.h"

namespace tavir {

std::string XlsxCellText(const XlsxCell& cell, const SharedStrings& sharedStrings,
                         const CellNumberFormats* formats) {
  const std::string_view value = cell.value;
  if (cell.type == "s") {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (error != std::errc() || end != value.data() + value.size()) return {};
    return std::string(sharedStrings.At(index).value_or(std::string_view()));
  }
  if (cell.type == "inlineStr" || cell.type == "str" || cell.type == "e" || cell.type == "d")
    return std::string(value);
  if (cell.type == "b") return value == "1" ? "TRUE" : "FALSE";
  if (value.empty()) return {};
  if (formats == nullptr) return GeneralNumberText(value);
  return formats->DisplayStored(value, static_cast<std::size_t>(cell.style));
}

}  // namespace tavir
