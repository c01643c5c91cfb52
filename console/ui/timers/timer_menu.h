#pragma once

#include <QObject>
#include <filesystem>

#include "common/operator_port.h"

class QWidget;

namespace tavir {

class CconfigTimer;

// "配置定时文件": makes the timer dialog on first use and afterwards shows it again.
class TimerMenu : public QObject {
  Q_OBJECT

 public:
  TimerMenu(OperatorPort& port, std::filesystem::path workingFolder, QWidget* owner);

  void ShowEditor();
  // Null until first shown.
  CconfigTimer* dialog() const { return dialog_; }

 private:
  OperatorPort& port_;
  std::filesystem::path workingFolder_;
  QWidget* owner_;
  CconfigTimer* dialog_ = nullptr;
};

}  // namespace tavir
