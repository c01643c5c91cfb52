#pragma once

#include <QDialog>

#include "console/core/recording/dmx_recorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTimer;

namespace tavir {

// "录制 灯光程序": the recorder's settings, buttons, timed recording and displays over DmxRecorder.
// Made once and afterwards shown and hidden; a recording goes on while it is hidden.
class RecorderDialog : public QDialog {
  Q_OBJECT

 public:
  RecorderDialog(DmxRecorder& recorder, QWidget* parent = nullptr);

  QComboBox* frameRateBox() const { return frameRate_; }
  QSpinBox* universeBox() const { return universes_; }
  QCheckBox* newFormatBox() const { return newFormat_; }
  QComboBox* musicBox() const { return music_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QTimeEdit* startTimeEdit() const { return startTime_; }
  QTimeEdit* stopTimeEdit() const { return stopTime_; }
  QCheckBox* timedBox() const { return timed_; }
  QLabel* fileLabel() const { return file_; }
  QLabel* elapsedLabel() const { return elapsed_; }
  QLabel* durationLabel() const { return duration_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildSettings();
  QWidget* BuildTimed();
  void OnDisplayTimer();
  void ShowState();
  void ShowDuration();
  void OnTimedToggled(bool on);

  DmxRecorder& recorder_;
  QComboBox* frameRate_ = nullptr;
  QSpinBox* universes_ = nullptr;
  QCheckBox* newFormat_ = nullptr;
  QComboBox* music_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTimeEdit* startTime_ = nullptr;
  QTimeEdit* stopTime_ = nullptr;
  QCheckBox* timed_ = nullptr;
  QLabel* duration_ = nullptr;
  QLabel* file_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* clock_ = nullptr;
  QTimer* display_ = nullptr;
};

}  // namespace tavir
