// TAVIR: the lighting console.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <filesystem>

#include "console/core/usb/vxusbdmx_device.h"
#include "console/ui/main_window.h"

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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TAVIR"));
  // The working folder holds the settings and the show files, as the console has always kept them.
  const std::filesystem::path programFolder = std::filesystem::current_path();
  tavir::VxUsbDmxDevice device;
  tavir::CVxUSBDMXDlg window(programFolder, device, 1);
  WatchTerminationSignals(window);
  window.show();
  return QApplication::exec();
}
