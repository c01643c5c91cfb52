// The main window's side of remote control: it owns the servers and runs what they post on its
// own thread, then shows the result as if the operator had done it.

#include <QApplication>
#include <QTimer>

#include "console/ui/main/fader_panel.h"
#include "console/ui/main/main_window.h"

namespace tavir {
namespace {

// How often the servers' snapshot of the console is renewed while they run (the WebSocket pushes
// at most this often).
constexpr int kRemoteStatePeriodMs = 100;
// A dialog of the operator's is open: remote actions wait (bounded) until it is closed.
constexpr int kRemoteRetryMs = 50;

}  // namespace

void CVxUSBDMXDlg::StartRemote() {
  // The servers' threads only post; the drain runs here, on the window's thread.
  remote_ = std::make_unique<ConsoleRemote>(*console_, *router_, [this] {
    QMetaObject::invokeMethod(
        this, [this] { DrainRemote(); }, Qt::QueuedConnection);
  });
  remote_->Publish();
  remoteService_ = std::make_unique<RemoteService>(*remote_, console_->programFolder());
  remoteStateTimer_ = new QTimer(this);
  connect(remoteStateTimer_, &QTimer::timeout, this, [this] { remote_->Publish(); });
  const Status started = ApplyRemoteSettings(LoadRemoteSettings(console_->settings()));
  if (!started.ok()) qWarning("%s", started.message().c_str());
}

void CVxUSBDMXDlg::StopRemote() {
  remoteStateTimer_->stop();
  remoteService_->Stop();
  remote_->Close();
}

Status CVxUSBDMXDlg::ApplyRemoteSettings(const RemoteSettings& settings) {
  if (settings != LoadRemoteSettings(console_->settings())) {
    if (Status saved = SaveRemoteSettings(settings, console_->settings()); !saved.ok()) return saved;
  }
  Status applied = remoteService_->Apply(settings);
  // The servers read the console's snapshot; it is renewed only while one runs.
  if (remoteService_->anyRunning()) {
    remoteStateTimer_->start(kRemoteStatePeriodMs);
  } else {
    remoteStateTimer_->stop();
  }
  return applied;
}

void CVxUSBDMXDlg::DrainRemote() {
  // Not inside another drain, nor under a dialog of the operator's: the command in its middle
  // would find the console changed beneath it.
  if (drainingRemote_) return;
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kRemoteRetryMs, this, [this] { DrainRemote(); });
    return;
  }
  drainingRemote_ = true;
  remote_->Drain();
  drainingRemote_ = false;
  faderPanel_->FollowDesk();
}

}  // namespace tavir
