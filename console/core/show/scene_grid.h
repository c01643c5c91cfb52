#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavir {

// Grid geometry: a header row, a row per scene and an empty row standing for "after the last
// scene"; four fixed columns, then one column per channel of the shown universe.
inline constexpr int kHeaderRow = 0;
inline constexpr int kSceneNumberColumn = 0;
inline constexpr int kHoldColumn = 1;
inline constexpr int kFadeColumn = 2;
inline constexpr int kTimePointColumn = 3;
inline constexpr int kFixedColumns = 4;
inline constexpr int kFirstChannelColumn = kFixedColumns;
inline constexpr int kGridColumns = kFixedColumns + 512;
inline constexpr int kLastChannelColumn = kGridColumns - 1;

// The grid's selection as an anchor cell (row, col) and an end cell (rowSel, colSel).
struct GridSelection {
  int row = 1;
  int col = kFirstChannelColumn;
  int rowSel = 1;
  int colSel = kLastChannelColumn;

  int FirstRow() const { return row < rowSel ? row : rowSel; }
  int LastRow() const { return row < rowSel ? rowSel : row; }
  int FirstColumn() const { return col < colSel ? col : colSel; }
  int LastColumn() const { return col < colSel ? colSel : col; }
};

// What a selection is, as the context menus tell it apart.
enum class SelectionKind : std::uint8_t {
  Other = 0,
  OneRow = 1,
  SeveralRows = 2,
  OneColumn = 3,
  SeveralColumns = 4,
  OneCell = 5,
};

// The texts of the scene grid that are not derived from the stored program: scene numbers, hold,
// fade and time-point cells, and channel cells typed or pasted but not yet committed. Channel cells
// without such an edit show the stored level; the program editor combines the two.
class SceneGrid {
 public:
  SceneGrid() { Reset(0); }

  int RowCount() const { return static_cast<int>(rows_.size()); }
  int SceneRows() const { return RowCount() - 2; }
  int EmptyRow() const { return RowCount() - 1; }
  bool IsSceneRow(int row) const { return row >= 1 && row <= SceneRows(); }

  // Header, `sceneRows` blank scene rows and the empty row; edits dropped.
  void Reset(int sceneRows);
  // Blank rows inserted before `at` (rows from `at` on move down), or one row removed.
  void InsertRows(int at, int count);
  void RemoveRow(int row);
  void ClearRow(int row);

  const std::string& FixedText(int row, int col) const { return rows_[row].fixed[col]; }
  void SetFixedText(int row, int col, std::string text) { rows_[row].fixed[col] = std::move(text); }

  // The uncommitted text of a channel cell, or nullptr when the cell shows the stored level.
  const std::string* ChannelEdit(int row, int col) const;
  void SetChannelEdit(int row, int col, std::string text) { rows_[row].edits[col] = std::move(text); }
  void ClearChannelEdit(int row, int col) { rows_[row].edits.erase(col); }
  void ClearAllChannelEdits();
  bool HasChannelEdits() const;
  // Calls fn(row, col, text) for every uncommitted channel cell.
  template <typename Fn>
  void ForEachChannelEdit(Fn&& fn) const {
    for (int r = 0; r < RowCount(); ++r)
      for (const auto& [col, text] : rows_[r].edits) fn(r, col, text);
  }

  const GridSelection& selection() const { return selection_; }
  int topRow = 1;

  void SelectWholeRow(int row) { Select({row, kFirstChannelColumn, row, kLastChannelColumn}); }
  // Takes a selection reported by a view, held inside the grid's rows and columns.
  void Select(const GridSelection& wanted);
  SelectionKind Kind() const;

 private:
  struct Row {
    std::array<std::string, kFixedColumns> fixed;
    std::map<int, std::string> edits;  // channel column -> typed text
  };
  std::vector<Row> rows_;
  GridSelection selection_;
};

}  // namespace tavir
