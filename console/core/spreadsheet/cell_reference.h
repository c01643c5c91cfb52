#pragma once

#include <optional>
#include <string_view>

namespace tavir {

// The largest sheet a spreadsheet program makes; references beyond it are damage.
inline constexpr int kMaxSheetRow = 1048576;
inline constexpr int kMaxSheetColumn = 16384;

struct CellReference {
  int row = 0;     // 1-based; 0 when the reference names a column only
  int column = 0;  // 1-based; 0 when it names a row only
};

// "AB12" → row 12, column 28; "$A$1" too. Nothing for text that is no reference or lies beyond the
// largest sheet.
std::optional<CellReference> ParseCellReference(std::string_view text);

// "A1:F3" or a single "B2" (first and last cell the same).
struct CellRange {
  CellReference first;
  CellReference last;
};
std::optional<CellRange> ParseCellRange(std::string_view text);

}  // namespace tavir
