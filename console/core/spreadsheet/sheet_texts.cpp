#include "console/core/spreadsheet/sheet_texts.h"

#include <algorithm>

namespace tavir {

void SheetTexts::SetUsedRange(int rows, int columns) {
  usedRows_ = std::max(rows, 0);
  usedColumns_ = std::max(columns, 0);
}

const std::string& SheetTexts::Text(int row, int col) const {
  static const std::string kEmpty;
  if (row < 1 || row > static_cast<int>(rows_.size())) return kEmpty;
  const std::vector<std::string>& cells = rows_[row - 1];
  if (col < 1 || col > static_cast<int>(cells.size())) return kEmpty;
  return cells[col - 1];
}

bool SheetTexts::Put(int row, int col, std::string text) {
  if (row < 1 || row > limits_.maxRows || col < 1 || col > limits_.maxColumns) return true;
  const std::size_t replaced = Text(row, col).size();
  if (text.empty() && replaced == 0) return true;  // reads as it is; empty cells take no room
  if (textBytes_ - replaced + text.size() > limits_.maxTextBytes) return false;
  textBytes_ = textBytes_ - replaced + text.size();
  if (static_cast<int>(rows_.size()) < row) rows_.resize(row);
  std::vector<std::string>& cells = rows_[row - 1];
  if (static_cast<int>(cells.size()) < col) cells.resize(col);
  cells[col - 1] = std::move(text);
  return true;
}

void SheetTexts::MarkUnreadable(int row, int col) {
  if (row < 1 || row > limits_.maxRows || col < 1 || col > limits_.maxColumns) return;
  if (static_cast<int>(marked_.size()) < row) marked_.resize(row);
  std::vector<bool>& marks = marked_[row - 1];
  if (static_cast<int>(marks.size()) < col) marks.resize(col);
  if (marks[col - 1]) return;
  marks[col - 1] = true;
  unreadable_.push_back(CellReference{row, col});
}

}  // namespace tavir
