#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/core/spreadsheet/cell_reference.h"

namespace tavir {

// How much of a worksheet a reader keeps: rows and columns of the used range beyond these are
// counted but never stored.
struct SheetLimits {
  int maxRows = 0;
  int maxColumns = 0;
  // The stored texts together; a reader refuses a sheet whose texts would need more.
  std::size_t maxTextBytes = 32u * 1024 * 1024;
};

// The cell texts of a worksheet's used range, as a spreadsheet program displays them. Rows and
// columns are 1-based within the used range; the counts are the whole range's, the texts only those
// inside the limits.
class SheetTexts {
 public:
  explicit SheetTexts(const SheetLimits& limits) : limits_(limits) {}

  int usedRows() const { return usedRows_; }
  int usedColumns() const { return usedColumns_; }
  void SetUsedRange(int rows, int columns);
  const SheetLimits& limits() const { return limits_; }

  // "" for an empty cell or one outside the stored part.
  const std::string& Text(int row, int col) const;
  // Ignored outside the limits, so a reader never stores more than they allow. False, storing
  // nothing, when the text would take the stored texts beyond their limit.
  bool Put(int row, int col, std::string text);

  // Cells that hold something whose value the workbook does not give (a formula never computed,
  // a result that is missing): shown empty. Marks outside the limits are ignored, and a cell is
  // listed once however often a damaged sheet repeats it.
  void MarkUnreadable(int row, int col);
  const std::vector<CellReference>& unreadableCells() const { return unreadable_; }

 private:
  SheetLimits limits_;
  int usedRows_ = 0;
  int usedColumns_ = 0;
  std::size_t textBytes_ = 0;
  std::vector<std::vector<std::string>> rows_;
  std::vector<CellReference> unreadable_;
  // Which cells are listed, by row, as far as the farthest marked column.
  std::vector<std::vector<bool>> marked_;
};

}  // namespace tavir
