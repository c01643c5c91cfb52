#pragma once

#include <QDialog>
#include <functional>

#include "console/core/interface/device_clock.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace tavir {

// "实时时钟RTC": the box's clock and the PC's, the buttons that set it, its correction and reset,
// and the log, over DeviceClock. Polls the box every 200 ms while open.
class DeviceClockDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens a document with the desktop's default application; false when that failed.
  using DocumentOpener = std::function<bool(const QString& path)>;

  explicit DeviceClockDialog(DeviceClock& clock, QWidget* parent = nullptr);

  void SetDocumentOpener(DocumentOpener opener) { openDocument_ = std::move(opener); }

  QPushButton* syncButton() const { return sync_; }
  QDateTimeEdit* picker() const { return picker_; }
  QPushButton* setByHandButton() const { return setByHand_; }
  QLineEdit* correctionEdit() const { return correction_; }
  QToolButton* correctionUp() const { return up_; }
  QToolButton* correctionDown() const { return down_; }
  QPushButton* correctButton() const { return correct_; }
  QPushButton* showLogButton() const { return showLog_; }
  QPushButton* resetButton() const { return reset_; }
  QLabel* deviceTime() const { return deviceTime_; }
  QLabel* pcTime() const { return pcTime_; }
  QLabel* adj() const { return adj_; }

 private:
  void Poll();
  void StepCorrection(int steps);

  DeviceClock& clock_;
  DocumentOpener openDocument_;
  QTimer* poll_ = nullptr;
  QPushButton* sync_ = nullptr;
  QDateTimeEdit* picker_ = nullptr;
  QPushButton* setByHand_ = nullptr;
  QLineEdit* correction_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QPushButton* correct_ = nullptr;
  QPushButton* showLog_ = nullptr;
  QPushButton* reset_ = nullptr;
  QLabel* deviceTime_ = nullptr;
  QLabel* pcTime_ = nullptr;
  QLabel* adj_ = nullptr;
};

}  // namespace tavir
