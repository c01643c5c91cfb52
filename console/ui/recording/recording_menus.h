#pragma once

#include <QObject>

#include "common/operator_port.h"
#include "console/core/console.h"

class QWidget;

namespace tavir {

class PlayerDialog;
class RecorderDialog;

// "播放 录制的程序" and "录制 灯光程序": each makes its window on first use, after the checks of the
// entry, and afterwards shows it again.
class RecordingMenus : public QObject {
  Q_OBJECT

 public:
  RecordingMenus(Console& console, OperatorPort& port, QWidget* owner);

  void ShowPlayer();
  void ShowRecorder();

  // Null until first shown.
  PlayerDialog* playerDialog() const { return player_; }
  RecorderDialog* recorderDialog() const { return recorder_; }

 private:
  static void Raise(QWidget* window);

  Console& console_;
  OperatorPort& port_;
  QWidget* owner_;
  PlayerDialog* player_ = nullptr;
  RecorderDialog* recorder_ = nullptr;
};

}  // namespace tavir
