#pragma once

#include <QDialog>

#include "console/core/recording/recorded_player.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace tavir {

// "播控 录制的灯光程序": the player's buttons, slider, play mode, music number and displays over
// RecordedPlayer. Made once; closing it only hides it, and playback goes on.
class PlayerDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the remembered file, as the window does when it is first made.
  PlayerDialog(RecordedPlayer& player, QWidget* parent = nullptr);

  QPushButton* openButton() const { return open_; }
  QPushButton* playButton() const { return play_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* forwardButton() const { return forward_; }
  QLineEdit* jumpEdit() const { return jumpFrame_; }
  QPushButton* jumpButton() const { return jump_; }
  QSlider* slider() const { return slider_; }
  QComboBox* modeBox() const { return mode_; }
  QComboBox* musicBox() const { return music_; }
  QLabel* frameLabel() const { return frame_; }
  QLabel* progressLabel() const { return progress_; }
  QLabel* totalLabel() const { return total_; }
  QLabel* noticeLabel() const { return notice_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildDisplays();
  void ShowFile();
  void ShowPosition();
  void ShowState();
  void OnDisplayTimer();

  RecordedPlayer& player_;
  QPushButton* open_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QLineEdit* jumpFrame_ = nullptr;
  QPushButton* jump_ = nullptr;
  QSlider* slider_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* music_ = nullptr;
  QLabel* path_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* rate_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* frame_ = nullptr;
  QLabel* playTime_ = nullptr;
  QLabel* universes_ = nullptr;
  QLabel* notice_ = nullptr;
  QTimer* display_ = nullptr;
};

}  // namespace tavir
