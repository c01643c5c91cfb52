// TAVIR: the lighting console.
//
//   tavir [--folder DIR] [FILE.shw|FILE.ltr]
//       start the console in DIR; without it in the current folder when that holds a Setting.ini,
//       else in the user's own folder ($XDG_DATA_HOME/tavir); FILE opens that program or venue
//   tavir --send play|pause|stop [--instance N] [--folder DIR]
//       control a running console: the one of DIR, or the only one running, or the current folder's

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/profile_file.h"
#include "console/core/base/setting_keys.h"
#include "console/core/control/command_line.h"
#include "console/core/control/instance_control.h"
#include "console/core/launch_folder.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "console/ui/control/control_server.h"
#include "console/ui/main/main_window.h"
#include "console/ui/main/paint_counter.h"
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

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "tavir: " << problem << "\n";
  std::cerr << tavir::kCommandLineUsage;
  return 2;
}

// The console a word goes to: the one of the folder named, else the only one running, else the
// current folder's.
std::optional<std::filesystem::path> SendTarget(const tavir::CommandLine& line) {
  const int instance = line.instance.value_or(1);
  if (line.folder) return tavir::ControlSocketPath(*line.folder, instance);
  const auto running = tavir::RunningConsoleSockets(line.instance);
  if (running.size() == 1) return running.front();
  return tavir::ControlSocketPath(std::filesystem::current_path(), instance);
}

int Send(const tavir::CommandLine& line) {
  const auto socket = SendTarget(line);
  if (!socket) {
    std::cerr << "tavir: no private folder for the control socket\n";
    return 1;
  }
  const std::string answer = tavir::SendControlWord(*socket, line.word);
  std::cout << answer << "\n";
  return answer == "ok" ? 0 : 1;
}

// The demo program installed beside the program (share/tavir/ next to bin/).
std::optional<std::filesystem::path> InstalledDemoProgram() {
  const std::filesystem::path demo =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "share" / "tavir" /
      "demo.shw";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(demo, ec)) return std::nullopt;
  return demo;
}

// Chooses and prepares the working folder, makes the file asked for the one opened at start and
// moves into the folder, so that every relative path of the run lies in it. Nothing when the
// console cannot work there.
std::optional<std::filesystem::path> EnterWorkingFolder(const tavir::CommandLine& line) {
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  const auto userFolder = tavir::UserDataFolder();
  std::filesystem::path folder =
      tavir::ChooseWorkingFolder(line.folder, current, userFolder.value_or(current));
  if (!line.folder && userFolder && folder == *userFolder) {
    if (const tavir::Status prepared = tavir::PrepareUserFolder(folder, InstalledDemoProgram());
        !prepared.ok()) {
      std::cerr << "tavir: " << prepared.message() << "\n";
      return std::nullopt;
    }
  }
  if (!std::filesystem::is_directory(folder, ec)) {
    std::cerr << "tavir: no such folder: " << folder.string() << "\n";
    return std::nullopt;
  }
  folder = std::filesystem::canonical(folder, ec);
  if (line.file) {
    tavir::ProfileFile settings(folder / tavir::kSettingsFileName);
    if (const tavir::Status remembered = tavir::RememberLaunchFile(settings, *line.file); !remembered.ok()) {
      std::cerr << "tavir: " << remembered.message() << "\n";
    }
  }
  std::filesystem::current_path(folder, ec);
  if (ec) {
    std::cerr << "tavir: cannot work in " << folder.string() << ": " << ec.message() << "\n";
    return std::nullopt;
  }
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = tavir::ParseCommandLine(args);
  if (!parsed.ok()) return Usage(parsed.error().message);
  const tavir::CommandLine& line = parsed.value();
  if (line.mode == tavir::CommandLine::Mode::Help) {
    std::cout << tavir::kCommandLineUsage;
    return 0;
  }
  if (line.mode == tavir::CommandLine::Mode::Send) {
    QCoreApplication app(argc, argv);
    return Send(line);
  }

  // The show list's songs play through Qt Multimedia's GStreamer backend; its FFmpeg backend
  // crashes on machines without an audio device. A backend chosen in the environment still wins.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TAVIR"));
  // The working folder holds the settings and the show files, as the console has always kept them.
  const auto programFolder = EnterWorkingFolder(line);
  if (!programFolder) return 1;
  tavir::QtOperatorPort startupPort(nullptr);
  tavir::InstanceLock lock;
  const auto instance = tavir::ClaimInstance(*programFolder, startupPort, lock);
  if (!instance) return 0;

  tavir::VxUsbDmxDevice device;
  tavir::CVxUSBDMXDlg window(*programFolder, device, *instance);
  WatchTerminationSignals(window);
  tavir::PaintCounter::InstallFromEnvironment(&window);
  std::unique_ptr<tavir::ControlServer> control;
  if (auto path = tavir::ControlSocketPath(*programFolder, *instance)) {
    control = std::make_unique<tavir::ControlServer>(
        *path, [&window](const std::string& word) { return window.ExternalCommand(word); });
    std::string error;
    if (!control->Listen(error)) std::cerr << "tavir: external control is off: " << error << "\n";
  }
  window.ShowOpening();
  return QApplication::exec();
}
