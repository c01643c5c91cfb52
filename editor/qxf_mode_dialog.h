#pragma once

#include <QDialog>
#include <cstddef>
#include <optional>

#include "common/qxf/qxf_import.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tavir {

// "选择灯具模式": the modes of one imported definition with their channel counts; the notes of the
// current mode (or why it cannot be imported) below. "导入" takes the current mode.
class QxfModeDialog : public QDialog {
  Q_OBJECT

 public:
  QxfModeDialog(const QxfImport& imported, QWidget* parent = nullptr);

  // The mode chosen when the dialog was accepted.
  std::optional<std::size_t> ChosenMode() const { return chosen_; }

  QTreeWidget* ModeList() const { return modeList_; }
  QPlainTextEdit* Notes() const { return notes_; }
  QPushButton* ImportButton() const { return importButton_; }

 private:
  void ShowCurrentMode();
  void Import();

  const QxfImport& imported_;
  QTreeWidget* modeList_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* importButton_ = nullptr;
  std::optional<std::size_t> chosen_;
};

}  // namespace tavir
