// What the core asks of the window, carried to the window's thread.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "console/ui/main/fader_panel.h"
#include "console/ui/main/frame_pacer.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/window_images.h"
#include "ui_common/qt_text.h"

namespace tavir {

template <typename Fn>
void CVxUSBDMXDlg::OnWindowThread(Fn&& fn) {
  QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::QueuedConnection);
}

void CVxUSBDMXDlg::RefreshFaders() {
  RequestFaderFrame(false);
}

void CVxUSBDMXDlg::RefreshFadersFromInput() {
  RequestFaderFrame(true);
}

void CVxUSBDMXDlg::RequestFaderFrame(bool fromInput) {
  // The engine asks after every fade step, up to a thousand times a second, on its own thread; the
  // frame pacer shows the faders at the display's pace and posts to this thread only after a quiet
  // spell.
  faderFrameFromInput_.store(fromInput);
  faderFrames_->Request();
}

void CVxUSBDMXDlg::ShowFaderFrame() {
  // The levels are read when shown, so the last change of a period is the one that shows.
  if (faderFrameFromInput_) {
    console_->faders().RefreshFromInput();
  } else {
    console_->faders().Refresh();
  }
  faderPanel_->ShowFaders();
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

void CVxUSBDMXDlg::BlackoutChanged(bool on, const std::string& buttonText) {
  OnWindowThread([this, on, buttonText] { faderPanel_->ShowBlackout(on, QtText(buttonText)); });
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
