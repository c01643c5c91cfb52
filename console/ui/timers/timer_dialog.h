#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <optional>

#include "common/operator_port.h"
#include "console/core/timers/timer_editor.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace tavir {

// "定时配置": the timer schedule editor, a view over a TimerEditor. Made on first use, hidden when
// closed; every button and editor hands its change to the editor and shows the editor's state
// again.
class CconfigTimer : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kListButtons = 13;

  CconfigTimer(OperatorPort& port, const std::filesystem::path& workingFolder, QWidget* parent = nullptr);

  TimerEditor& editor() { return editor_; }
  QTableWidget* table() const { return table_; }
  QRadioButton* weekdayMode() const { return weekdayMode_; }
  QRadioButton* monthMode() const { return monthMode_; }
  QPushButton* listButton(int index) const { return listButtons_[static_cast<std::size_t>(index)]; }
  QComboBox* dayBox() const { return day_; }
  QTimeEdit* timeEdit() const { return time_; }
  QComboBox* commandBox() const { return command_; }
  QLineEdit* programEdit() const { return program_; }
  QToolButton* programUp() const { return programUp_; }
  QToolButton* programDown() const { return programDown_; }
  QComboBox* fileTypeBox() const { return fileType_; }
  QLineEdit* remarkEdit() const { return remark_; }
  // The button with `text`; null when there is none.
  QPushButton* Button(const QString& text) const;

 private:
  QWidget* BuildModeAndLists();
  QWidget* BuildEditors();
  QWidget* BuildButtons();
  void Run(void (TimerEditor::*command)());
  // Shows the editor's state: columns, rows, selection, list buttons and editors.
  void Refresh();
  void ShowColumns();
  void ShowRows();
  void ShowListButtons();
  void ShowFields();
  void OnRowClicked();

  TimerEditor editor_;
  std::optional<TimerListKind> columnsShown_;
  QRadioButton* weekdayMode_ = nullptr;
  QRadioButton* monthMode_ = nullptr;
  QButtonGroup* lists_ = nullptr;
  std::array<QPushButton*, kListButtons> listButtons_{};
  QTableWidget* table_ = nullptr;
  QComboBox* day_ = nullptr;
  QTimeEdit* time_ = nullptr;
  QComboBox* command_ = nullptr;
  QLineEdit* program_ = nullptr;
  QToolButton* programUp_ = nullptr;
  QToolButton* programDown_ = nullptr;
  QComboBox* fileType_ = nullptr;
  QLineEdit* remark_ = nullptr;
};

}  // namespace tavir
