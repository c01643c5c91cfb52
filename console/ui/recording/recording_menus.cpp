#include "console/ui/recording/recording_menus.h"

#include <QWidget>

#include "console/ui/recording/player_dialog.h"
#include "console/ui/recording/recorder_dialog.h"

namespace tavir {

RecordingMenus::RecordingMenus(Console& console, OperatorPort& port, QWidget* owner)
    : QObject(owner), console_(console), port_(port), owner_(owner) {
  setObjectName(QStringLiteral("recordingMenus"));
}

void RecordingMenus::Raise(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void RecordingMenus::ShowPlayer() {
  if (const auto refusal = PlayerMenuRefusal(console_.RecordingMenuNow(), console_.recPlayClock())) {
    port_.Message(*refusal, kRecordingMenuCaption);
    return;
  }
  if (player_ == nullptr) {
    player_ = new PlayerDialog(console_.player(), owner_);
    player_->setObjectName(QStringLiteral("playerDialog"));
  }
  Raise(player_);
}

void RecordingMenus::ShowRecorder() {
  if (const auto refusal = RecorderMenuRefusal(console_.RecordingMenuNow(), console_.recPlayClock())) {
    port_.Message(*refusal, kRecordingMenuCaption);
    return;
  }
  if (recorder_ == nullptr) {
    recorder_ = new RecorderDialog(console_.recorder(), owner_);
    recorder_->setObjectName(QStringLiteral("recorderDialog"));
  }
  Raise(recorder_);
}

}  // namespace tavir
