// What the core asks of the window, carried to the window's thread.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "console/ui/main/fader_panel.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/window_images.h"
#include "ui_common/qt_text.h"

namespace tavir {

template <typename Fn>
void CVxUSBDMXDlg::OnWindowThread(Fn&& fn) {
  QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::QueuedConnection);
}

void CVxUSBDMXDlg::RefreshFaders() {
  // The engine asks for every tick; one queued refresh at a time is enough.
  if (faderRefreshQueued_.exchange(true)) return;
  OnWindowThread([this] {
    faderRefreshQueued_ = false;
    console_->faders().Refresh();
    faderPanel_->ShowFaders();
  });
}

void CVxUSBDMXDlg::RefreshFadersFromInput() {
  if (faderRefreshQueued_.exchange(true)) return;
  OnWindowThread([this] {
    faderRefreshQueued_ = false;
    console_->faders().RefreshFromInput();
    faderPanel_->ShowFaders();
  });
}

void CVxUSBDMXDlg::PlayControlsChanged(const PlayControls& controls) {
  OnWindowThread([this, controls] {
    play_->setEnabled(controls.play);
    pause_->setEnabled(controls.pause);
    stop_->setEnabled(controls.stop);
    for (QPushButton* button : {insert_, delete_, open_, save_}) button->setEnabled(controls.edit);
    faderPanel_->SetEditButtonsEnabled(controls.edit);
  });
}

void CVxUSBDMXDlg::ConsoleTransportEnabled(bool enabled) {
  OnWindowThread([this, enabled] {
    for (QPushButton* button : {play_, pause_, stop_}) button->setEnabled(enabled);
  });
}

void CVxUSBDMXDlg::GridEditModeChanged(bool on) {
  OnWindowThread([this, on] {
    const QSignalBlocker block(gridEdit_);
    gridEdit_->setChecked(on);
  });
}

void CVxUSBDMXDlg::FadersEditSceneChanged(bool on) {
  OnWindowThread([this, on] {
    const QSignalBlocker block(fadersEditScene_);
    fadersEditScene_->setChecked(on);
  });
}

void CVxUSBDMXDlg::StepCounterChanged(const std::string& text) {
  OnWindowThread([this, text] { stepCounter_->setText(QtText(text)); });
}

void CVxUSBDMXDlg::BlackoutChanged(bool, const std::string& buttonText) {
  OnWindowThread([this, buttonText] { faderPanel_->ShowBlackout(QtText(buttonText)); });
}

void CVxUSBDMXDlg::MasterLabelChanged(const std::string& text) {
  OnWindowThread([this, text] { faderPanel_->ShowMaster(QtText(text)); });
}

void CVxUSBDMXDlg::PauseScenePathChanged(const std::string& path) {
  OnWindowThread([this, path] { pauseScenePath_->setText(QtText(path)); });
}

void CVxUSBDMXDlg::StatusTextChanged(const std::string& text) {
  OnWindowThread([this, text] {
    // The core's lines end in CR LF, as the box's own tools show them.
    statusText_->setPlainText(QtText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  });
}

void CVxUSBDMXDlg::ConnectionIconChanged(bool connected) {
  OnWindowThread([this, connected] { statusIcon_->setPixmap(StatusPixmap(connected)); });
}

void CVxUSBDMXDlg::ModeLabelChanged(const std::string& text) {
  OnWindowThread([this, text] { modeLabel_->setText(QtText(text)); });
}

void CVxUSBDMXDlg::RepaintWindow() {
  OnWindowThread([this] { update(); });
}

void CVxUSBDMXDlg::ProgramPathChanged(const std::filesystem::path& path) {
  programPath_->setText(QtText(path.string()));
}

void CVxUSBDMXDlg::ProgramUniversesChanged(int universes) {
  programUniverses_->setText(QStringLiteral("%1个域").arg(universes));
}

void CVxUSBDMXDlg::SceneLoaded() {
  console_->pump().SendOutput();
  console_->faders().Refresh();
  faderPanel_->ShowFaders();
}

}  // namespace tavir
