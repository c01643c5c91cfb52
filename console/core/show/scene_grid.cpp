#include "console/core/show/scene_grid.h"

#include <algorithm>

namespace tavir {
namespace {

const char* const kFixedHeaders[kFixedColumns] = {"场号", "停留时间", "渐变时间", "时间点"};

}  // namespace

void SceneGrid::Reset(int sceneRows) {
  // A program holds at most 3000 scenes; reserving once keeps row inserts from reallocating.
  rows_.clear();
  rows_.reserve(3002);
  rows_.resize(static_cast<std::size_t>(sceneRows) + 2);
  for (int c = 0; c < kFixedColumns; ++c) rows_[kHeaderRow].fixed[c] = kFixedHeaders[c];
  Select(selection_);
}

void SceneGrid::Select(const GridSelection& wanted) {
  auto row = [&](int r) { return std::clamp(r, 1, EmptyRow()); };
  auto col = [](int c) { return std::clamp(c, 0, kLastChannelColumn); };
  selection_ = {row(wanted.row), col(wanted.col), row(wanted.rowSel), col(wanted.colSel)};
}

void SceneGrid::InsertRows(int at, int count) {
  rows_.insert(rows_.begin() + at, static_cast<std::size_t>(count), Row{});
}

void SceneGrid::RemoveRow(int row) {
  rows_.erase(rows_.begin() + row);
  Select(selection_);
}

void SceneGrid::ClearRow(int row) { rows_[row] = Row{}; }

const std::string* SceneGrid::ChannelEdit(int row, int col) const {
  const auto& edits = rows_[row].edits;
  auto it = edits.find(col);
  return it == edits.end() ? nullptr : &it->second;
}

void SceneGrid::ClearAllChannelEdits() {
  for (Row& row : rows_) row.edits.clear();
}

bool SceneGrid::HasChannelEdits() const {
  for (const Row& row : rows_)
    if (!row.edits.empty()) return true;
  return false;
}

SelectionKind SceneGrid::Kind() const {
  const GridSelection& s = selection_;
  const bool wholeRows = s.FirstColumn() == kFirstChannelColumn && s.LastColumn() == kLastChannelColumn;
  const bool wholeColumns = s.FirstRow() == 1 && s.LastRow() == RowCount() - 1;
  if (wholeRows && s.FirstRow() >= 1) return s.row == s.rowSel ? SelectionKind::OneRow : SelectionKind::SeveralRows;
  if (wholeColumns && s.FirstColumn() >= kFirstChannelColumn) {
    return s.col == s.colSel ? SelectionKind::OneColumn : SelectionKind::SeveralColumns;
  }
  if (s.row == s.rowSel && s.col == s.colSel && s.row != EmptyRow()) return SelectionKind::OneCell;
  return SelectionKind::Other;
}

}  // namespace tavir
