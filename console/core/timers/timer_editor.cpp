/*
 * Keeps one timer list in memory for editing and carries it to and from its files in the timer
 * folder. The editor values in fields_ mirror the dialog, and while selected_ names a row each
 * setter copies its field into that entry through EditSelected, which also sets modified_. Sort
 * orders entries by TimerSortKey, renumbers them and keeps the selection on its entry. Every
 * switch of list or mode first passes OfferSave. LoadStandardFile, ReadListFile and ShowList then
 * replace the entries and clear the selection and the modified flag, while saving goes through
 * Write, which encodes the whole list.
 */
#include "console/core/timers/timer_editor.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <system_error>

#include "common/file_io.h"
#include "console/core/timers/timer_commands.h"

namespace tavir {
namespace {

constexpr const char* kTooManyEntries = "最多只能编辑255个定时！";
constexpr const char* kConfirmClear = "确定删除当前列表的 所有 定时任务吗？";
constexpr const char* kOfferSave = "定时列表已被更改！要保存吗？";
constexpr const char* kConfirmOverwrite = "文件已存在！要覆盖吗";
constexpr const char* kEmptyList = "空表，不能保存！";
constexpr const char* kSavedMonth = "保存 月定时列表文件:";
constexpr const char* kSavedWeek = "保存 星期定时列表文件:";
constexpr const char* kSaved = " 成功！";
constexpr const char* kSaveFailed = "保存定时列表文件失败：";
constexpr const char* kOpenFailed = "无法打开定时列表文件：";
constexpr const char* kSaveTitle = "保存定时列表文件";
constexpr const char* kOpenTitle = "打开定时列表文件";
constexpr const char* kMonthFilter = "日期定时文件(*.mon)|*.mon||";
constexpr const char* kWeekFilter = "星期定时文件(*.wek)|*.wek||";

// The highest list number of a kind; list 0, the temporary list, lies below both.
int LastList(TimerListKind kind) {
  return kind == TimerListKind::kMonthDate ? kMonthLists : kWeekdayLists;
}

// Zero-padded to three digits, so 7 gives "007"; the buffer easily holds any value in the program
// range.
std::string ThreeDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", value);
  return text;
}

// The decimal value of the edit's leading digits, as far as it matters: anything above 999 is
// just "too large".
int ProgramValue(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Saturates at 1000 so long digit strings cannot overflow: "5000" goes 5, 50, 500, then
    // min(5000, 1000) = 1000 and stays there. "12a" stops at the letter with 12, and text with no
    // leading digit gives 0.
    value = std::min(value * 10 + (c - '0'), kMaxTimerProgram + 1);
  }
  return value;
}

}  // namespace

TimerEditor::TimerEditor(OperatorPort& port, std::filesystem::path workingFolder)
    : port_(port), timerFolder_(std::move(workingFolder) / kTimerFolderName) {}

std::filesystem::path TimerEditor::StandardFile(TimerListKind kind, int listNumber) const {
  return timerFolder_ / StandardTimerFileName(kind, listNumber);
}

// Resets to weekday list 1 with default editors; a failure to make the folder is ignored here and
// only shows up when a file is later read or written.
void TimerEditor::Start() {
  std::error_code ignored;
  std::filesystem::create_directories(timerFolder_, ignored);
  mode_ = TimerListKind::kWeekday;
  listNumber_ = 1;
  fields_ = TimerEditorFields{};
  LoadStandardFile();
}

void TimerEditor::Add() {
  // Capping at kMaxTimerEntries also keeps the 1-based number below within its byte.
  if (entries_.size() >= kMaxTimerEntries) {
    port_.Message(kTooManyEntries, std::string(kTimerCaption));
    return;
  }
  TimerEntry entry;
  entry.number = static_cast<std::uint8_t>(entries_.size() + 1);
  // Weekday entries always carry day 0; the day box only counts in month-date mode.
  entry.day = mode_ == TimerListKind::kMonthDate ? fields_.day : 0;
  entry.hour = fields_.hour;
  entry.minute = fields_.minute;
  entry.second = fields_.second;
  entry.command = fields_.command;
  entry.program = fields_.program;
  entry.sceneProgram = fields_.sceneProgram;
  entry.remark = FitRemark(fields_.remark);
  entries_.push_back(std::move(entry));
  modified_ = true;
  // Only the remark is cleared, so the next Add does not repeat it while time, command and program
  // carry over.
  fields_.remark.clear();
  selected_ = entries_.size() - 1;
}

void TimerEditor::Select(std::optional<std::size_t> row) {
  // A row beyond the list is treated like a click beside the rows: nothing is selected and the
  // editors keep their values.
  if (row && *row >= entries_.size()) row.reset();
  selected_ = row;
  if (!row) return;
  const TimerEntry& entry = entries_[*row];
  if (mode_ == TimerListKind::kMonthDate && entry.day >= 1 && entry.day <= 31) fields_.day = entry.day;
  // The editors get values clamped to their ranges, so hour 30 shows as 23, but the entry keeps
  // its own value until an editor writes into it.
  fields_.hour = std::min<std::uint8_t>(entry.hour, 23);
  fields_.minute = std::min<std::uint8_t>(entry.minute, 59);
  fields_.second = std::min<std::uint8_t>(entry.second, 59);
  // A code without a text leaves the command box where it was; the entry keeps its code.
  if (TimerCommandIndex(entry.command)) fields_.command = entry.command;
  fields_.program = entry.program;
  fields_.programText = ThreeDigits(entry.program);
  fields_.sceneProgram = entry.sceneProgram;
  fields_.remark = entry.remark;
}

// Takes a plain function pointer, so only captureless lambdas fit; with nothing selected only the
// editor field changes and modified_ stays as it was.
void TimerEditor::EditSelected(void (*apply)(TimerEntry&, const TimerEditorFields&)) {
  if (!selected_) return;
  apply(entries_[*selected_], fields_);
  modified_ = true;
}

void TimerEditor::SetDay(int day) {
  // The day box keeps the value in weekday mode too, but entries receive it only in month-date
  // mode.
  fields_.day = static_cast<std::uint8_t>(std::clamp(day, 1, 31));
  if (mode_ != TimerListKind::kMonthDate) return;
  EditSelected([](TimerEntry& entry, const TimerEditorFields& fields) { entry.day = fields.day; });
}

void TimerEditor::SetTime(int hour, int minute, int second) {
  fields_.hour = static_cast<std::uint8_t>(std::clamp(hour, 0, 23));
  fields_.minute = static_cast<std::uint8_t>(std::clamp(minute, 0, 59));
  fields_.second = static_cast<std::uint8_t>(std::clamp(second, 0, 59));
  EditSelected([](TimerEntry& entry, const TimerEditorFields& fields) {
    entry.hour = fields.hour;
    entry.minute = fields.minute;
    entry.second = fields.second;
  });
}

void TimerEditor::SetCommand(std::uint8_t code) {
  fields_.command = code;
  EditSelected([](TimerEntry& entry, const TimerEditorFields& fields) { entry.command = fields.command; });
}

void TimerEditor::SetSceneProgram(bool sceneProgram) {
  fields_.sceneProgram = sceneProgram;
  EditSelected(
      [](TimerEntry& entry, const TimerEditorFields& fields) { entry.sceneProgram = fields.sceneProgram; });
}

void TimerEditor::SetProgramText(std::string_view text) {
  const int value = ProgramValue(text);
  // Above 999 both value and text fall back to 0 and "000". Otherwise the text stays as typed, so
  // "12" shows "12" while program holds 12, and text with no leading digit sets program 0.
  if (value > kMaxTimerProgram) {
    fields_.program = 0;
    fields_.programText = ThreeDigits(0);
  } else {
    fields_.program = static_cast<std::uint16_t>(value);
    fields_.programText = std::string(text);
  }
  EditSelected([](TimerEntry& entry, const TimerEditorFields& fields) { entry.program = fields.program; });
}

void TimerEditor::StepProgram(int delta) {
  // Clamped before formatting, so 999 + 1 stays 999 and 0 - 1 stays 0; passing through
  // SetProgramText keeps the selected entry and the shown text in step.
  const int value = std::clamp(int{fields_.program} + delta, 0, kMaxTimerProgram);
  SetProgramText(ThreeDigits(value));
}

void TimerEditor::SetRemark(std::string_view text) {
  // Only the editor changes here; CommitRemark is what writes the remark into the entry.
  fields_.remark = std::string(text);
}

void TimerEditor::CommitRemark() {
  fields_.remark = FitRemark(fields_.remark);
  // An unchanged remark on losing focus is not a change, so merely leaving the edit never sets
  // modified_.
  if (selected_ && entries_[*selected_].remark == fields_.remark) return;
  EditSelected([](TimerEntry& entry, const TimerEditorFields& fields) { entry.remark = fields.remark; });
}

void TimerEditor::Delete() {
  if (!selected_) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*selected_));
  selected_.reset();
  // A deleted entry is a change to save, in either mode.
  modified_ = true;
  // Sorting after the erase renumbers the rest, so numbers stay 1..N without gaps.
  Sort();
}

void TimerEditor::Clear() {
  // An empty list is cleared without a question; declining leaves the list and the selection
  // untouched.
  if (!entries_.empty() && !port_.Ask(kConfirmClear, std::string(kTimerCaption))) return;
  entries_.clear();
  selected_.reset();
}

void TimerEditor::Sort() {
  // Sorts indices rather than entries so the old selected index can be mapped to its new position;
  // stable_sort keeps entries with equal keys in their current order.
  std::vector<std::size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return TimerSortKey(mode_, entries_[a]) < TimerSortKey(mode_, entries_[b]);
  });
  std::vector<TimerEntry> sorted;
  sorted.reserve(entries_.size());
  std::optional<std::size_t> selected;
  for (std::size_t position = 0; position < order.size(); ++position) {
    // selected_ matches at most one position, and an empty selection matches none, so the
    // selection follows its entry or stays empty.
    if (selected_ == order[position]) selected = position;
    sorted.push_back(std::move(entries_[order[position]]));
    sorted.back().number = static_cast<std::uint8_t>(position + 1);
  }
  entries_ = std::move(sorted);
  selected_ = selected;
  // In month-date mode every sort counts as a change; in weekday mode the flag keeps its value.
  if (mode_ == TimerListKind::kMonthDate) modified_ = true;
}

bool TimerEditor::OfferSave() {
  if (!modified_) return true;
  Sort();
  // The flag is cleared before the question, so after a "no" the caller goes on to replace the
  // list without asking again.
  modified_ = false;
  if (!port_.Ask(kOfferSave, std::string(kTimerCaption))) return true;
  if (SaveToStandardFile()) return true;
  // The list stays on show with its changes, so the failed save loses nothing.
  modified_ = true;
  return false;
}

void TimerEditor::SwitchList(int listNumber) {
  // Valid numbers run from 0 to 7 for weekday and 0 to 12 for month-date lists; others are
  // ignored, and when OfferSave fails the current list stays on show.
  if (listNumber < 0 || listNumber > LastList(mode_)) return;
  if (!OfferSave()) return;
  listNumber_ = listNumber;
  LoadStandardFile();
}

void TimerEditor::SwitchMode(TimerListKind mode) {
  if (mode == mode_) return;
  if (!OfferSave()) return;
  mode_ = mode;
  // A new mode always starts at list 1.
  listNumber_ = 1;
  LoadStandardFile();
}

std::optional<TimerList> TimerEditor::ReadListFile(const std::filesystem::path& path) {
  const CappedFile file = ReadCappedFile(path, kMaxTimerFileBytes);
  // A missing or unreadable file is reported with its path and the reason; one over
  // kMaxTimerFileBytes is reported as damaged below.
  if (file.outcome == CappedFile::Outcome::kMissing || file.outcome == CappedFile::Outcome::kUnreadable) {
    port_.Message(kOpenFailed + path.string() + "\n" + file.reason, std::string(kTimerCaption));
    return std::nullopt;
  }
  // A file far larger than any list is damaged like any other.
  Result<TimerList> list = file.outcome == CappedFile::Outcome::kRead
                               ? DecodeTimerList(file.bytes)
                               : Result<TimerList>(Error{std::string(kTimerFileDamagedText)});
  if (!list) {
    port_.Message(list.error().message, std::string(kTimerCaption));
    return std::nullopt;
  }
  return std::move(list).value();
}

void TimerEditor::ShowList(TimerList list) {
  // With month list 9 on show and a weekday file imported, 9 > 7 so the list becomes 0; month list
  // 5 would stay 5.
  if (list.kind != mode_ && listNumber_ > LastList(list.kind)) {
    // No such list of the file's kind (a month 9 among the weekdays): the temporary list, which both
    // kinds have, rather than a "Week-09.wek" that no box reads.
    listNumber_ = kTemporaryTimerList;
  }
  // The mode follows the file's kind, so an import can switch between weekday and month-date
  // editing.
  mode_ = list.kind;
  entries_ = std::move(list.entries);
  // Each stored command code is replaced by what TimerCommandShown returns for it.
  for (TimerEntry& entry : entries_) entry.command = TimerCommandShown(entry.command);
  selected_.reset();
  modified_ = false;
}

void TimerEditor::LoadStandardFile() {
  // The empty list goes up first, so every early return below leaves an empty, unmodified list of
  // the current mode and number.
  ShowList(TimerList{mode_, {}});
  const std::filesystem::path path = StandardFile(mode_, listNumber_);
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return;
  std::optional<TimerList> list = ReadListFile(path);
  if (!list) return;
  // A list's own file of the other kind would put, say, month 9 into weekday mode.
  if (list->kind != mode_) {
    port_.Message(std::string(kTimerFileDamagedText), std::string(kTimerCaption));
    return;
  }
  ShowList(std::move(*list));
}

bool TimerEditor::Write(const std::filesystem::path& path) {
  std::error_code ignored;
  // Parent folders are made first; their errors are ignored and surface as a failed write.
  std::filesystem::create_directories(path.parent_path(), ignored);
  // The file takes the whole entries_ vector in its current order, with the current mode as its
  // kind.
  const Status written = WriteFileAtomically(path, EncodeTimerList(TimerList{mode_, entries_}));
  if (!written) {
    port_.Message(kSaveFailed + path.string() + "\n" + written.message(), std::string(kTimerCaption));
    return false;
  }
  return true;
}

void TimerEditor::Save() {
  (void)SaveToStandardFile();
}

bool TimerEditor::SaveToStandardFile() {
  // Only a modified list is sorted, so an unchanged list keeps its order and numbers.
  if (modified_) Sort();
  const std::filesystem::path path = StandardFile(mode_, listNumber_);
  std::error_code ignored;
  // Declining the overwrite counts as success: nothing is written and modified_ keeps its value.
  if (std::filesystem::exists(path, ignored) && !port_.Ask(kConfirmOverwrite, std::string(kTimerCaption)))
    return true;
  // An empty list is not written here and still returns true, with no message.
  if (entries_.empty()) return true;
  if (!Write(path)) return false;
  port_.Message((mode_ == TimerListKind::kMonthDate ? kSavedMonth : kSavedWeek) + path.string() + kSaved,
                std::string(kTimerCaption));
  // Only a written file clears modified_.
  modified_ = false;
  return true;
}

std::string TimerEditor::FileFilter() const {
  return mode_ == TimerListKind::kMonthDate ? kMonthFilter : kWeekFilter;
}

void TimerEditor::SaveAs() {
  if (modified_) Sort();
  std::optional<std::filesystem::path> chosen =
      port_.ChooseSaveFile(FileDialogRequest{FileFilter(), kSaveTitle, timerFolder_, false});
  if (!chosen) return;
  // In month-date mode "plan.txt" becomes "plan.txt.mon"; a name already ending in ".mon" is kept.
  const std::string extension = std::string(".") + std::string(TimerExtension(mode_));
  if (chosen->extension().string() != extension) *chosen += extension;
  // The empty-list message comes only after the dialog has returned a name.
  if (entries_.empty()) {
    port_.Message(kEmptyList, std::string(kTimerCaption));
    return;
  }
  (void)Write(*chosen);
}

void TimerEditor::Import() {
  const std::optional<std::filesystem::path> chosen =
      port_.ChooseOpenFile(FileDialogRequest{FileFilter(), kOpenTitle, timerFolder_});
  if (!chosen) return;
  // A file that cannot be read leaves the current list as it was; a read one replaces it without
  // passing OfferSave.
  if (std::optional<TimerList> list = ReadListFile(*chosen)) ShowList(std::move(*list));
}

}  // namespace tavir
