// TAVIR: the lighting console.
//
//   tavir                                   start the console in the current folder
//   tavir --send play|pause|stop [--instance N]
//                                           control a console running from the current folder

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "console/core/control/instance_control.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "console/ui/control/control_server.h"
#include "console/ui/main/main_window.h"
#include "ui_common/qt_operator_port.h"

namespace {

// SIGTERM and SIGINT end the console the way "退出(&X)" does, so a logout or a service manager
// never loses the exit-time files. The handler only writes a byte; the window's thread does the rest.
int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto ignored = ::write(signalPipe[1], &byte, 1);
}

void WatchTerminationSignals(tavir::CVxUSBDMXDlg& window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
    char byte = 0;
    [[maybe_unused]] auto ignored = ::read(signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    window.ExitWithoutQuestion();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

int Usage() {
  std::cerr << "usage: tavir [--send play|pause|stop [--instance N]]\n";
  return 2;
}

int Send(int argc, char** argv, const std::filesystem::path& folder) {
  if (argc != 3 && argc != 5) return Usage();
  int instance = 1;
  if (argc == 5) {
    if (std::strcmp(argv[3], "--instance") != 0) return Usage();
    instance = std::atoi(argv[4]);
    if (instance < 1 || instance > tavir::kMaxInstances) return Usage();
  }
  auto socket = tavir::ControlSocketPath(folder, instance);
  if (!socket) {
    std::cerr << "tavir: no private folder for the control socket\n";
    return 1;
  }
  const std::string answer = tavir::SendControlWord(*socket, argv[2]);
  std::cout << answer << "\n";
  return answer == "ok" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The working folder holds the settings and the show files, as the console has always kept them.
  const std::filesystem::path programFolder = std::filesystem::current_path();
  if (argc >= 2 && std::strcmp(argv[1], "--send") == 0) {
    QCoreApplication app(argc, argv);
    return Send(argc, argv, programFolder);
  }
  if (argc != 1) return Usage();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TAVIR"));
  tavir::QtOperatorPort startupPort(nullptr);
  tavir::InstanceLock lock;
  const auto instance = tavir::ClaimInstance(programFolder, startupPort, lock);
  if (!instance) return 0;

  tavir::VxUsbDmxDevice device;
  tavir::CVxUSBDMXDlg window(programFolder, device, *instance);
  WatchTerminationSignals(window);
  std::unique_ptr<tavir::ControlServer> control;
  if (auto path = tavir::ControlSocketPath(programFolder, *instance)) {
    control = std::make_unique<tavir::ControlServer>(
        *path, [&window](const std::string& word) { return window.ExternalCommand(word); });
    std::string error;
    if (!control->Listen(error)) std::cerr << "tavir: external control is off: " << error << "\n";
  }
  window.ShowOpening();
  return QApplication::exec();
}
