#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/show/grid_clipboards.h"
#include "console/core/show/program_history.h"
#include "console/core/show/scene_grid.h"
#include "console/core/show/show_data.h"

namespace tavir {

// Told when the grid's texts change, so a view can repaint. Bulk operations report once at the end.
class GridListener {
 public:
  virtual ~GridListener() = default;
  // Rows were inserted or removed, or every cell may have changed.
  virtual void GridRebuilt() {}
  virtual void GridRowsChanged(int /*firstRow*/, int /*lastRow*/) {}
  virtual void GridScrolledTo(int /*topRow*/) {}
  // The channel columns show another universe now; whatever shows the universe follows.
  virtual void GridUniverseChanged(int /*universe*/) {}
  // A commit was requested; the owner runs PerformPendingCommit on the grid's thread.
  virtual void CommitRequested() {}
};

// The history step of an append ("打开程序 并加到表后"), whichever way the file reaches the program.
inline constexpr const char* kAppendProgramStep = "打开程序 并加到表后";

// The program editor behind the scene grid: the edited program, the grid's texts and selection,
// and every edit the operator makes on them. Runs on the window's thread.
class ProgramEditor {
 public:
  ProgramEditor(ShowData& show, ConsoleModes& modes, OperatorPort& port);

  void SetListener(GridListener* listener) { listener_ = listener; }
  // Called after every refresh of the time points (the step counter's total follows them).
  void SetTimePointsHook(std::function<void()> hook) { timePointsHook_ = std::move(hook); }
  // Called whenever what undo and redo would do changes (menu texts follow it).
  void SetHistoryHook(std::function<void()> hook) { historyHook_ = std::move(hook); }

  // --- what the grid shows
  int sceneCount() const { return grid_.SceneRows(); }
  int RowCount() const { return grid_.RowCount(); }
  std::string CellText(int row, int col) const;
  const SceneGrid& grid() const { return grid_; }
  const GridSelection& selection() const { return grid_.selection(); }
  void SetSelection(const GridSelection& selection) { grid_.Select(selection); }
  void SelectWholeRow(int row) { grid_.SelectWholeRow(row); }
  int SelectedRow() const { return grid_.selection().row; }
  SelectionKind selectionKind() const { return grid_.Kind(); }
  // The text the cell editor leaves in a channel cell; it reaches the program at the next commit.
  void SetChannelCellText(int row, int col, std::string text);
  // Channel cells of scene rows can be edited in place while grid editing is on.
  bool IsCellEditable(int row, int col) const;

  // --- hold and fade lists: the chosen texts serve inserts and change the selected row
  const std::string& holdListText() const { return holdText_; }
  const std::string& fadeListText() const { return fadeText_; }
  void SetSelectedHold(std::string_view text);
  void SetSelectedFade(std::string_view text);

  // --- edits
  void InsertScene();
  void DeleteScene();
  void WriteChannelToSelectedRow(int channel, int universe, std::uint8_t level);
  void NewProgram();
  void CopyRows();
  void PasteRowsBefore();
  void CopyColumns();
  void PasteColumns();
  const RowClipboard& rowClipboard() const { return rowClipboard_; }
  const ColumnClipboard& columnClipboard() const { return columnClipboard_; }

  // --- undo and redo: every edit of the program is one step of the history
  // Refused while the console plays or pauses. Grid texts typed in grid editing are committed
  // first (a step of their own), so undo takes back the latest typing.
  void Undo();
  void Redo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // The name of the step undo or redo would take back; empty when there is none.
  std::string UndoName() const { return CanUndo() ? history_.NextUndo().name : std::string(); }
  std::string RedoName() const { return CanRedo() ? history_.NextRedo().name : std::string(); }
  const ProgramHistory& history() const { return history_; }
  // A new or opened program starts a history of its own.
  void StartNewHistory();

  // Makes everything the program goes through until it ends one step named `name`; scopes nest,
  // and the outermost one names the step. A step with the same non-zero `mergeKey` as the one
  // just recorded joins it (one fader drag over one cell is one step).
  class ChangeScope {
   public:
    ChangeScope(ProgramEditor& editor, std::string_view name, std::uint64_t mergeKey = 0);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    ProgramEditor& editor_;
  };
  // The name of the step the next commit records (the operation that wrote the cells).
  void NameNextCommit(std::string_view name) { nextCommitName_ = name; }

  // --- commits: grid texts reach the program only here
  void RequestCommit();
  bool CommitPending() const { return commitRequested_.load(); }
  // Runs a requested commit; every operation that rewrites the program calls it first.
  void PerformPendingCommit();
  void CommitGrid();

  // --- refreshes
  // Recomputes the time-point cells from `fromRow` down (rows above it keep theirs).
  void RefreshTimePoints(int fromRow = 1);
  void RefillGridUniverse();
  void ShowStepInGrid(int row, const UniverseBuffer& levels);
  // Shows another universe in the channel columns; with grid editing on, pending edits are
  // committed into the universe they were typed in first. The one place that changes the
  // universe on display, so the listener can keep the universe list and the faders with it.
  void SetCurrentUniverse(std::uint8_t universe);

  // --- used by the program file commands
  // Replaces the program with `steps` (times in hundredths, levels, file step numbers).
  void LoadProgram(std::span<const SceneStep> steps);
  // Appends `steps` after the last scene; the caller has checked the capacity.
  void AppendSteps(std::span<const SceneStep> steps);
  // Writes the scene-number, hold or fade text of scene row `row` without changing the program (a
  // bulk fill that stores the times itself).
  void SetSceneCellText(int row, int col, std::string text);
  // Hold and fade of scene row `row` as its cells read them (what a save writes).
  std::uint16_t RowHold(int row) const;
  std::uint16_t RowFade(int row) const;

 private:
  SceneList& list() { return show_.editedList(); }
  const SceneList& list() const { return show_.editedList(); }
  int StoredLevel(int row, int col) const;
  std::uint16_t TimeCellHundredths(int row, int col, std::uint16_t stored) const;
  void SyncStepCount();
  void RenumberSceneCells(int fromRow);
  void ShowRowTimes(int row, const SceneStep& step);
  void ScrollTo(int row);
  void NotifyRebuilt();
  void NotifyRows(int first, int last);
  void BeginChange(std::string_view name, std::uint64_t mergeKey);
  void EndChange();
  bool RefuseHistoryMove();
  // Rebuilds the grid from the stored program after undo or redo, with `selection`.
  void ShowRestoredProgram(const GridSelection& selection);
  void NotifyHistory();

  ShowData& show_;
  ConsoleModes& modes_;
  OperatorPort& port_;
  GridListener* listener_ = nullptr;
  std::function<void()> timePointsHook_;
  SceneGrid grid_;
  std::string holdText_;
  std::string fadeText_;
  RowClipboard rowClipboard_;
  ColumnClipboard columnClipboard_;
  std::atomic<bool> commitRequested_{false};
  std::function<void()> historyHook_;
  ProgramHistory history_;
  std::string nextCommitName_;
  // The program as the outermost open change scope found it.
  std::unique_ptr<SceneList> changeStart_;
  int changeDepth_ = 0;
  std::string changeName_;
  std::uint64_t changeMergeKey_ = 0;
  GridSelection changeSelection_;
};

// What the cell editor leaves in a cell: its digits, "0" when empty, "255" above 255.
std::string CorrectedCellEntry(std::string_view typed);

// The integer value of a channel cell's text, low 8 bits (text that is not a number is 0).
std::uint8_t CellLevel(std::string_view text);

}  // namespace tavir
