#pragma once

#include <QString>

#include "common/operator_port.h"

class QWidget;

namespace tavir {

// The operator port with real dialogs: message boxes, Yes/No questions, file dialogs and the
// save-universes choice, all modal over `parent`. Shared by the console and the fixture editor.
class QtOperatorPort : public OperatorPort {
 public:
  explicit QtOperatorPort(QWidget* parent) : parent_(parent) {}

  void Message(const std::string& text, const std::string& caption) override;
  bool Ask(const std::string& text, const std::string& caption) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
  int ChooseSaveUniverses(int initial) override;

 private:
  QWidget* parent_;
};

// "场景序列程序(*.shw)|*.shw||" -> "场景序列程序(*.shw)": the description parts of a filter as Qt wants them.
QString QtFileFilter(const std::string& filter);

// Where a save dialog starts: the start folder, with the proposed file name in it when there is one.
QString QtSaveDialogStart(const FileDialogRequest& request);

}  // namespace tavir
