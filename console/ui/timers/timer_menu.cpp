#include "console/ui/timers/timer_menu.h"

#include <QWidget>

#include "console/ui/timers/timer_dialog.h"

namespace tavir {

TimerMenu::TimerMenu(OperatorPort& port, std::filesystem::path workingFolder, QWidget* owner)
    : QObject(owner), port_(port), workingFolder_(std::move(workingFolder)), owner_(owner) {
  setObjectName(QStringLiteral("timerMenu"));
}

void TimerMenu::ShowEditor() {
  if (dialog_ == nullptr) dialog_ = new CconfigTimer(port_, workingFolder_, owner_);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

}  // namespace tavir
