#include "console/core/show/program_editor.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/core/show/scene_time.h"
#include "console/core/show/step_times.h"

namespace tavir {
namespace {

constexpr const char* kSceneFull = "Scene Full！";
constexpr const char* kTooManyColumns = "不能复制超过32通道！";
constexpr const char* kListHasNoScene = "列表无场景！";
constexpr const char* kStopPlaybackFirst = "请先停止播放！";

// The names of the history's steps, as the edit menu shows them after "撤销 " and "重做 ".
constexpr const char* kStepCellEdit = "修改通道值";
constexpr const char* kStepInsert = "插入场景";
constexpr const char* kStepDelete = "删除场景";
constexpr const char* kStepHold = "修改停留时间";
constexpr const char* kStepFade = "修改渐变时间";
constexpr const char* kStepFader = "推杆修改场景";
constexpr const char* kStepPasteRows = "粘贴插入场景";
constexpr const char* kStepPasteColumns = "粘贴替换通道";

// Consecutive fader writes into the same cell are one step.
std::uint64_t FaderMergeKey(int row, int universe, int channel) {
  return (std::uint64_t{1} << 40) | (static_cast<std::uint64_t>(row) << 20) |
         (static_cast<std::uint64_t>(universe) << 16) | static_cast<std::uint64_t>(channel);
}

int ChannelOfColumn(int col) {
  return col - kFirstChannelColumn;
}

}  // namespace

std::uint8_t CellLevel(std::string_view text) {
  // atoi semantics: leading blanks, an optional sign, then digits; anything else ends the number.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Only the low 8 bits matter, so the running value may wrap freely.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) value = ~value + 1;
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::string CorrectedCellEntry(std::string_view typed) {
  std::string digits;
  for (char c : typed) {
    if (c >= '0' && c <= '9' && digits.size() < 3) digits.push_back(c);
  }
  if (digits.empty()) return "0";
  if (std::stoi(digits) > 255) return "255";
  return digits;
}

ProgramEditor::ProgramEditor(ShowData& show, ConsoleModes& modes, OperatorPort& port)
    : show_(show),
      modes_(modes),
      port_(port),
      holdText_(HoldListTexts()[kDefaultHoldItem]),
      fadeText_(FadeListTexts()[kDefaultFadeItem]),
      changeStart_(std::make_unique<SceneList>()) {
  list().channelsPerUniverse = kChannelsPerUniverse;
}

ProgramEditor::ChangeScope::ChangeScope(ProgramEditor& editor, std::string_view name, std::uint64_t mergeKey)
    : editor_(editor) {
  editor_.BeginChange(name, mergeKey);
}

ProgramEditor::ChangeScope::~ChangeScope() {
  editor_.EndChange();
}

void ProgramEditor::BeginChange(std::string_view name, std::uint64_t mergeKey) {
  if (changeDepth_++ > 0) return;
  const SceneList& now = list();
  changeStart_->stepCount = now.stepCount;
  std::copy_n(now.steps.begin(), now.stepCount, changeStart_->steps.begin());
  changeName_ = name;
  changeMergeKey_ = mergeKey;
  changeSelection_ = grid_.selection();
}

void ProgramEditor::EndChange() {
  if (--changeDepth_ > 0) return;
  GridSelection before = changeSelection_;
  if (const HistoryStep* joined = history_.MergeCandidate(changeMergeKey_)) {
    // Start from the program as it was before the step this one joins.
    joined->change.Undo(*changeStart_);
    before = joined->selectionBefore;
    history_.DropMergeCandidate();
  }
  ProgramChange change = ProgramChange::Between(changeStart_->steps.data(), changeStart_->stepCount, list());
  if (change.empty()) return;
  history_.Record(
      HistoryStep{std::move(changeName_), before, grid_.selection(), std::move(change), changeMergeKey_});
  NotifyHistory();
}

void ProgramEditor::NotifyHistory() {
  if (historyHook_) historyHook_();
}

void ProgramEditor::StartNewHistory() {
  history_.Clear();
  NotifyHistory();
}

bool ProgramEditor::RefuseHistoryMove() {
  // A paused engine still points into the program.
  if (!modes_.IsStopped()) {
    port_.Message(kStopPlaybackFirst, "");
    return true;
  }
  // Cells typed in grid editing are an edit of their own, taken back first.
  if (modes_.gridEditMode.load() && grid_.HasChannelEdits()) RequestCommit();
  PerformPendingCommit();
  return false;
}

void ProgramEditor::Undo() {
  if (RefuseHistoryMove() || !history_.CanUndo()) return;
  const HistoryStep& step = history_.TakeUndo();
  step.change.Undo(list());
  ShowRestoredProgram(step.selectionBefore);
}

void ProgramEditor::Redo() {
  if (RefuseHistoryMove() || !history_.CanRedo()) return;
  const HistoryStep& step = history_.TakeRedo();
  step.change.Redo(list());
  ShowRestoredProgram(step.selectionAfter);
}

void ProgramEditor::ShowRestoredProgram(const GridSelection& selection) {
  const SceneList& restored = list();
  grid_.Reset(restored.stepCount);
  for (int row = 1; row <= sceneCount(); ++row) {
    const SceneStep& step = restored.steps[row - 1];
    grid_.SetFixedText(row, kSceneNumberColumn, std::to_string(step.stepNumber));
    ShowRowTimes(row, step);
  }
  grid_.Select(selection);
  ScrollTo(grid_.selection().FirstRow());
  RefreshTimePoints();
  NotifyRebuilt();
  NotifyHistory();
}

int ProgramEditor::StoredLevel(int row, int col) const {
  return list().steps[row - 1].levels[show_.currentUniverse][ChannelOfColumn(col)];
}

std::string ProgramEditor::CellText(int row, int col) const {
  if (row < 0 || row >= grid_.RowCount() || col < 0 || col >= kGridColumns) return {};
  if (col < kFixedColumns) return grid_.FixedText(row, col);
  if (row == kHeaderRow) return std::to_string(ChannelOfColumn(col) + 1);
  if (const std::string* edit = grid_.ChannelEdit(row, col)) return *edit;
  if (!grid_.IsSceneRow(row)) return {};
  return std::to_string(StoredLevel(row, col));
}

void ProgramEditor::SetChannelCellText(int row, int col, std::string text) {
  if (!grid_.IsSceneRow(row) || col < kFirstChannelColumn || col > kLastChannelColumn) return;
  grid_.SetChannelEdit(row, col, std::move(text));
  NotifyRows(row, row);
}

bool ProgramEditor::IsCellEditable(int row, int col) const {
  return modes_.gridEditMode.load() && grid_.IsSceneRow(row) && col >= kFirstChannelColumn && col <= kLastChannelColumn;
}

void ProgramEditor::SyncStepCount() {
  list().channelsPerUniverse = kChannelsPerUniverse;
  list().stepCount = static_cast<std::uint16_t>(sceneCount());
}

void ProgramEditor::RenumberSceneCells(int fromRow) {
  for (int row = std::max(fromRow, 1); row <= sceneCount(); ++row) {
    grid_.SetFixedText(row, kSceneNumberColumn, std::to_string(row));
  }
}

void ProgramEditor::ShowRowTimes(int row, const SceneStep& step) {
  grid_.SetFixedText(row, kHoldColumn, FormatSecondsTwoDecimals(step.holdTime));
  grid_.SetFixedText(row, kFadeColumn, FormatSecondsTwoDecimals(step.fadeTime));
}

void ProgramEditor::ScrollTo(int row) {
  grid_.topRow = row;
  if (listener_) listener_->GridScrolledTo(row);
}

void ProgramEditor::NotifyRebuilt() {
  if (listener_) listener_->GridRebuilt();
}

void ProgramEditor::NotifyRows(int first, int last) {
  if (listener_) listener_->GridRowsChanged(first, last);
}

void ProgramEditor::SetSelectedHold(std::string_view text) {
  holdText_ = text;
  const int row = SelectedRow();
  if (sceneCount() == 0 || !grid_.IsSceneRow(row)) return;
  ChangeScope change(*this, kStepHold);
  grid_.SetFixedText(row, kHoldColumn, holdText_);
  StoreHoldTime(list().steps[row - 1], SecondsToHundredths(holdText_));
  RefreshTimePoints();
}

void ProgramEditor::SetSelectedFade(std::string_view text) {
  fadeText_ = text;
  const int row = SelectedRow();
  if (sceneCount() == 0 || !grid_.IsSceneRow(row)) return;
  ChangeScope change(*this, kStepFade);
  grid_.SetFixedText(row, kFadeColumn, fadeText_);
  StoreFadeTime(list().steps[row - 1], SecondsToHundredths(fadeText_));
  RefreshTimePoints();
}

void ProgramEditor::InsertScene() {
  if (sceneCount() >= show_.maxStep) {
    port_.Message(kSceneFull, "");
    return;
  }
  PerformPendingCommit();
  ChangeScope change(*this, kStepInsert);
  const int r = std::clamp(SelectedRow(), 1, grid_.EmptyRow());
  const int oldCount = sceneCount();

  SceneList& steps = list();
  std::copy_backward(steps.steps.begin() + (r - 1), steps.steps.begin() + oldCount,
                     steps.steps.begin() + oldCount + 1);
  SceneStep& step = steps.steps[r - 1];
  step.holdTime = SecondsToHundredths(holdText_);
  step.fadeTime = SecondsToHundredths(fadeText_);
  {
    // The worker writes these universes (playback, received DMX); copy them whole.
    std::lock_guard lock(show_.outputMutex);
    const UniverseBank& source = modes_.inputMode.load() ? show_.inputUniverses() : show_.outputUniverses();
    step.levels[0] = source[0];
    step.levels[1] = source[1];
  }

  grid_.InsertRows(r, 1);
  grid_.SetFixedText(r, kHoldColumn, holdText_);
  grid_.SetFixedText(r, kFadeColumn, fadeText_);
  for (int i = 0; i < sceneCount(); ++i) steps.steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
  SyncStepCount();
  RenumberSceneCells(r);
  grid_.SelectWholeRow(r + 1);
  ScrollTo(r);
  RefreshTimePoints(r);
  NotifyRebuilt();
}

void ProgramEditor::DeleteScene() {
  if (sceneCount() == 0) {
    grid_.ClearRow(1);
    NotifyRows(1, 1);
    return;
  }
  const int r = SelectedRow();
  if (!grid_.IsSceneRow(r)) return;
  PerformPendingCommit();
  ChangeScope change(*this, kStepDelete);
  const bool wasLast = r == sceneCount();
  const int oldCount = sceneCount();
  grid_.RemoveRow(r);
  if (wasLast && r != 1) grid_.SelectWholeRow(r - 1);
  RenumberSceneCells(r);

  SceneList& steps = list();
  std::copy(steps.steps.begin() + r, steps.steps.begin() + oldCount, steps.steps.begin() + (r - 1));
  for (int i = r - 1; i < sceneCount(); ++i) steps.steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
  SyncStepCount();
  RefreshTimePoints();
  NotifyRebuilt();
}

void ProgramEditor::WriteChannelToSelectedRow(int channel, int universe, std::uint8_t level) {
  if (!modes_.fadersEditScene.load() || modes_.IsPlaying()) return;
  if (channel < 0 || channel >= static_cast<int>(kChannelsPerUniverse)) return;
  if (universe < 0 || universe >= static_cast<int>(kSceneUniverses)) return;
  const int row = SelectedRow();
  if (sceneCount() == 0 || !grid_.IsSceneRow(row)) return;
  ChangeScope change(*this, kStepFader, FaderMergeKey(row, universe, channel));
  list().steps[row - 1].levels[universe][channel] = level;
  if (universe == show_.currentUniverse) {
    // The cell now shows the stored level again.
    grid_.ClearChannelEdit(row, channel + kFirstChannelColumn);
    NotifyRows(row, row);
  }
}

void ProgramEditor::NewProgram() {
  // A paused engine still points into the program.
  if (!modes_.IsStopped()) {
    port_.Message(kStopPlaybackFirst, "");
    return;
  }
  std::memset(&list(), 0, sizeof(SceneList));
  show_.inputUniverses()[0].fill(0);
  show_.inputUniverses()[1].fill(0);
  show_.firstChannel = 0;
  grid_.Reset(0);
  ScrollTo(1);
  NotifyRebuilt();
  StartNewHistory();
}

void ProgramEditor::CopyRows() {
  const GridSelection& s = grid_.selection();
  const int first = s.FirstRow();  // the selection never includes the header row
  int count = s.LastRow() - first + 1;
  if (s.LastRow() >= grid_.EmptyRow()) --count;
  rowClipboard_.kind = s.row == s.rowSel ? RowClipboard::Kind::OneRow : RowClipboard::Kind::SeveralRows;
  rowClipboard_.firstRow = first;
  rowClipboard_.rowCount = std::max(count, 0);
  if (sceneCount() == 0) return;
  for (int i = 0; i < rowClipboard_.rowCount; ++i) {
    const int row = first + i;
    SceneStep copy = list().steps[row - 1];
    copy.holdTime = RowHold(row);
    copy.fadeTime = RowFade(row);
    (*rowClipboard_.steps)[i] = copy;
  }
}

void ProgramEditor::PasteRowsBefore() {
  const int n = rowClipboard_.rowCount;
  if (n + sceneCount() >= show_.maxStep) {
    port_.Message(kSceneFull, "");
    return;
  }
  if (n == 0) return;
  PerformPendingCommit();
  ChangeScope change(*this, kStepPasteRows);
  const int r = std::clamp(SelectedRow(), 1, grid_.EmptyRow());
  const int oldCount = sceneCount();
  SceneList& steps = list();
  std::copy_backward(steps.steps.begin() + (r - 1), steps.steps.begin() + oldCount,
                     steps.steps.begin() + oldCount + n);
  std::copy_n(rowClipboard_.steps->begin(), n, steps.steps.begin() + (r - 1));

  grid_.InsertRows(r, n);
  for (int i = 0; i < n; ++i) {
    const SceneStep& step = steps.steps[r - 1 + i];
    grid_.SetFixedText(r + i, kHoldColumn, FormatSecondsTwoDecimals(step.holdTime));
    grid_.SetFixedText(r + i, kFadeColumn, FormatSecondsOneDecimal(step.fadeTime));
  }
  for (int i = 0; i < sceneCount(); ++i) steps.steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
  SyncStepCount();
  RenumberSceneCells(1);
  grid_.SelectWholeRow(r);
  ScrollTo(r);
  RefreshTimePoints();
  NotifyRebuilt();
}

void ProgramEditor::CopyColumns() {
  const GridSelection& s = grid_.selection();
  const int first = s.FirstColumn();
  const int last = s.LastColumn();
  if (last - first + 1 > ColumnClipboard::kMaxColumns) {
    port_.Message(kTooManyColumns, "");
    return;
  }
  columnClipboard_.firstColumn = first;
  columnClipboard_.lastColumn = last;
  columnClipboard_.columnCount = last - first + 1;
  if (sceneCount() == 0) {
    port_.Message(kListHasNoScene, "");
    return;
  }
  for (int c = first; c <= last; ++c) {
    auto& column = (*columnClipboard_.columns)[c - first];
    for (int row = 1; row <= sceneCount(); ++row) column[row - 1] = CellLevel(CellText(row, c));
  }
}

void ProgramEditor::PasteColumns() {
  if (columnClipboard_.columnCount == 0) return;
  const int start = grid_.selection().col;
  if (start < kFirstChannelColumn) return;
  for (int k = 0; k < columnClipboard_.columnCount && start + k <= kLastChannelColumn; ++k) {
    const auto& column = (*columnClipboard_.columns)[k];
    for (int row = 1; row <= sceneCount(); ++row) {
      grid_.SetChannelEdit(row, start + k, std::to_string(column[row - 1]));
    }
  }
  NotifyRows(1, sceneCount());
  NameNextCommit(kStepPasteColumns);
  RequestCommit();
}

void ProgramEditor::RequestCommit() {
  commitRequested_.store(true);
  if (listener_) listener_->CommitRequested();
}

void ProgramEditor::PerformPendingCommit() {
  if (commitRequested_.exchange(false)) CommitGrid();
}

void ProgramEditor::CommitGrid() {
  const std::string name = nextCommitName_.empty() ? kStepCellEdit : std::move(nextCommitName_);
  nextCommitName_.clear();
  if (sceneCount() == 0) return;
  ChangeScope change(*this, name);
  SyncStepCount();
  SceneList& steps = list();
  for (int row = 1; row <= sceneCount(); ++row) {
    StoreHoldTime(steps.steps[row - 1], RowHold(row));
    StoreFadeTime(steps.steps[row - 1], RowFade(row));
  }
  grid_.ForEachChannelEdit([&](int row, int col, const std::string& text) {
    if (grid_.IsSceneRow(row)) steps.steps[row - 1].levels[show_.currentUniverse][ChannelOfColumn(col)] = CellLevel(text);
  });
  grid_.ClearAllChannelEdits();
  RefreshTimePoints();
  NotifyRows(1, sceneCount());
}

void ProgramEditor::SetSceneCellText(int row, int col, std::string text) {
  if (!grid_.IsSceneRow(row) || col < kSceneNumberColumn || col > kFadeColumn) return;
  grid_.SetFixedText(row, col, std::move(text));
}

std::uint16_t ProgramEditor::TimeCellHundredths(int row, int col, std::uint16_t stored) const {
  const std::string& text = grid_.FixedText(row, col);
  // A pasted row shows its fade to a tenth (0.05 s reads " 0.1"); while the cell still reads what
  // the stored time shows, the stored hundredths stand, so a commit does not round them.
  if (text == FormatSecondsOneDecimal(stored) || text == FormatSecondsTwoDecimals(stored)) return stored;
  return SecondsToHundredths(text);
}

std::uint16_t ProgramEditor::RowHold(int row) const {
  return TimeCellHundredths(row, kHoldColumn, LoadHoldTime(list().steps[row - 1]));
}

std::uint16_t ProgramEditor::RowFade(int row) const {
  return TimeCellHundredths(row, kFadeColumn, LoadFadeTime(list().steps[row - 1]));
}

void ProgramEditor::RefreshTimePoints(int fromRow) {
  fromRow = std::max(fromRow, 1);
  std::uint32_t total = 0;
  for (int row = 1; row <= sceneCount(); ++row) {
    const SceneStep& step = list().steps[row - 1];
    total += step.holdTime + step.fadeTime;
    if (row >= fromRow) grid_.SetFixedText(row, kTimePointColumn, FormatTimePoint(total));
  }
  NotifyRows(fromRow, sceneCount());
  if (timePointsHook_) timePointsHook_();
}

void ProgramEditor::RefillGridUniverse() {
  // Channel cells show the stored levels of the current universe once their edits are gone.
  grid_.ClearAllChannelEdits();
  NotifyRows(1, sceneCount());
}

void ProgramEditor::ShowStepInGrid(int row, const UniverseBuffer& levels) {
  if (!grid_.IsSceneRow(row)) return;
  for (int channel = 0; channel < static_cast<int>(kChannelsPerUniverse); ++channel) {
    const int col = channel + kFirstChannelColumn;
    if (levels[channel] == StoredLevel(row, col)) {
      grid_.ClearChannelEdit(row, col);
    } else {
      grid_.SetChannelEdit(row, col, std::to_string(levels[channel]));
    }
  }
  NotifyRows(row, row);
}

void ProgramEditor::SetCurrentUniverse(std::uint8_t universe) {
  if (universe >= kSceneUniverses || universe == show_.currentUniverse) return;
  if (modes_.gridEditMode.load()) RequestCommit();
  PerformPendingCommit();
  show_.currentUniverse = universe;
  RefillGridUniverse();
  if (listener_) listener_->GridUniverseChanged(universe);
}

void ProgramEditor::LoadProgram(std::span<const SceneStep> steps) {
  commitRequested_.store(false);
  SceneList& target = list();
  std::copy(steps.begin(), steps.end(), target.steps.begin());
  grid_.Reset(static_cast<int>(steps.size()));
  for (int row = 1; row <= sceneCount(); ++row) {
    const SceneStep& step = target.steps[row - 1];
    grid_.SetFixedText(row, kSceneNumberColumn, std::to_string(step.stepNumber));
    ShowRowTimes(row, step);
  }
  SyncStepCount();
  ScrollTo(1);
  RefreshTimePoints();
  NotifyRebuilt();
}

void ProgramEditor::AppendSteps(std::span<const SceneStep> steps) {
  ChangeScope change(*this, kAppendProgramStep);
  const int oldCount = sceneCount();
  SceneList& target = list();
  std::copy(steps.begin(), steps.end(), target.steps.begin() + oldCount);
  grid_.InsertRows(grid_.EmptyRow(), static_cast<int>(steps.size()));
  for (int row = oldCount + 1; row <= sceneCount(); ++row) {
    SceneStep& step = target.steps[row - 1];
    step.stepNumber = static_cast<std::uint16_t>(row);
    grid_.SetFixedText(row, kSceneNumberColumn, std::to_string(row));
    ShowRowTimes(row, step);
  }
  SyncStepCount();
  RefreshTimePoints();
  NotifyRebuilt();
}

}  // namespace tavir
