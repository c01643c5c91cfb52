#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/operator_port.h"
#include "console/core/timers/timer_list_file.h"

namespace tavir {

inline constexpr std::string_view kTimerFolderName = "Timer";
inline constexpr std::string_view kTimerCaption = "TAVIR";
inline constexpr int kTemporaryTimerList = 0;
inline constexpr int kWeekdayLists = 7;
inline constexpr int kMonthLists = 12;

// The values in the dialog's editors: day box, time picker, command box, program edit, file-type
// box and remark edit.
struct TimerEditorFields {
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t command = 1;
  std::uint16_t program = 1;
  std::string programText = "001";  // what the program edit shows
  bool sceneProgram = true;
  std::string remark;
};

// Everything the "定时配置" dialog does, without the dialog: the mode (weekday or month-date
// lists), the list on show (0 = the temporary list), its entries, the selected entry, the editors
// and the modified flag; the commands behind the dialog's buttons with their questions and
// messages. The window shows this state again after every call.
class TimerEditor {
 public:
  // `workingFolder` holds the timer folder "Timer".
  TimerEditor(OperatorPort& port, std::filesystem::path workingFolder);

  // Makes the timer folder when it is missing and shows weekday list 1 from its file.
  void Start();

  TimerListKind mode() const { return mode_; }
  int listNumber() const { return listNumber_; }
  const std::vector<TimerEntry>& entries() const { return entries_; }
  std::optional<std::size_t> selected() const { return selected_; }
  bool modified() const { return modified_; }
  const TimerEditorFields& fields() const { return fields_; }
  const std::filesystem::path& timerFolder() const { return timerFolder_; }
  // The list's file in the timer folder: "Month-03.mon", "Week-00.wek".
  std::filesystem::path StandardFile(TimerListKind kind, int listNumber) const;

  // "增加": a new entry from the editors at the end of the list, selected.
  void Add();
  // A click on a row (nothing for a click beside the rows): the row goes into the editors.
  void Select(std::optional<std::size_t> row);

  // The editors. While an entry is selected each change is written into it at once, the remark
  // only when its edit loses the focus (CommitRemark).
  void SetDay(int day);
  void SetTime(int hour, int minute, int second);
  void SetCommand(std::uint8_t code);
  void SetSceneProgram(bool sceneProgram);
  // The program edit's text changed; a number above 999 becomes "000".
  void SetProgramText(std::string_view text);
  // The spin button: +1 up to 999, -1 down to 0.
  void StepProgram(int delta);
  void SetRemark(std::string_view text);
  void CommitRemark();

  void Delete();  // "删除"
  void Clear();   // "删除全部定时"
  void Sort();    // "排序"
  void SwitchList(int listNumber);
  void SwitchMode(TimerListKind mode);
  void Save();    // "保存定时列表"
  void SaveAs();  // "另存定时文件"
  void Import();  // "导入定时文件"

 private:
  // Offers a modified list for saving; false when its save failed, so the list must stay.
  bool OfferSave();
  // Shows the list's standard file, or an empty list when there is none or it is damaged.
  void LoadStandardFile();
  // The list in `path`, or nothing after telling the operator why not.
  std::optional<TimerList> ReadListFile(const std::filesystem::path& path);
  void ShowList(TimerList list);
  // False only when writing failed (the operator was told); declining to overwrite is not a failure.
  bool SaveToStandardFile();
  // Writes the list to `path`; a failure is told to the operator.
  bool Write(const std::filesystem::path& path);
  std::string FileFilter() const;
  void EditSelected(void (*apply)(TimerEntry&, const TimerEditorFields&));

  OperatorPort& port_;
  std::filesystem::path timerFolder_;
  TimerListKind mode_ = TimerListKind::kWeekday;
  int listNumber_ = 1;
  std::vector<TimerEntry> entries_;
  std::optional<std::size_t> selected_;
  bool modified_ = false;
  TimerEditorFields fields_;
};

}  // namespace tavir
