#include "console/core/spreadsheet/cell_reference.h"

namespace tavir {

std::optional<CellReference> ParseCellReference(std::string_view text) {
  CellReference reference;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; ++i) {
    reference.column = reference.column * 26 + (text[i] - 'A' + 1);
    if (reference.column > kMaxSheetColumn) return std::nullopt;
  }
  if (i < text.size() && text[i] == '$') ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    reference.row = reference.row * 10 + (text[i] - '0');
    if (reference.row > kMaxSheetRow) return std::nullopt;
  }
  if (i != text.size() || (reference.row == 0 && reference.column == 0)) return std::nullopt;
  return reference;
}

std::optional<CellRange> ParseCellRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  const auto first = ParseCellReference(text.substr(0, colon));
  if (!first || first->row == 0 || first->column == 0) return std::nullopt;
  if (colon == std::string_view::npos) return CellRange{*first, *first};
  const auto last = ParseCellReference(text.substr(colon + 1));
  if (!last || last->row < first->row || last->column < first->column) return std::nullopt;
  return CellRange{*first, *last};
}

}  // namespace tavir
