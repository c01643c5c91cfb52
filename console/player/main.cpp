// tavir-player: the console's programs, recorded programs, show lists and timer schedules, played
// unattended without a window (see `man tavir-player`).

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/control/control_message.h"
#include "console/core/control/control_socket_server.h"
#include "console/core/control/instance_control.h"
#include "console/core/launch_folder.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "console/core/playback/deadline_pacer.h"
#include "console/player/lazy_song_player.h"
#include "console/player/player_options.h"
#include "console/player/player_service.h"
#include "console/player/service_notifier.h"

#ifdef TAVIR_PLAYER_SONGS
#include <QCoreApplication>

#include "console/ui/showlist/qt_song_player.h"
#endif

namespace {

// The loop turns at least this often: the schedule's second, the recorded player's display tick.
constexpr int kTurnMs = 50;

int Usage(const std::string& problem) {
  std::cerr << "tavir-player: " << problem << "\n" << tavir::kPlayerUsage;
  return 2;
}

// SIGTERM, SIGINT and SIGHUP arrive on a descriptor the loop polls, never in the middle of a turn.
int BlockedSignals() {
  sigset_t signalSet;
  sigemptyset(&signalSet);
  sigaddset(&signalSet, SIGTERM);
  sigaddset(&signalSet, SIGINT);
  sigaddset(&signalSet, SIGHUP);
  if (::pthread_sigmask(SIG_BLOCK, &signalSet, nullptr) != 0) return -1;
  return ::signalfd(-1, &signalSet, SFD_CLOEXEC | SFD_NONBLOCK);
}

std::optional<std::filesystem::path> WorkingFolder(const tavir::PlayerOptions& options) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const auto user = tavir::UserDataFolder();
  std::filesystem::path folder = tavir::ChooseWorkingFolder(options.folder, current, user.value_or(current));
  std::filesystem::create_directories(folder, error);
  folder = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  std::filesystem::current_path(folder, error);
  if (error) return std::nullopt;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = tavir::ParsePlayerOptions(args);
  if (!parsed.ok()) return Usage(parsed.error().message);
  tavir::PlayerOptions options = parsed.value();
  if (options.help) {
    std::cout << tavir::kPlayerUsage;
    return 0;
  }
  tavir::PlayerLog log(std::cerr);
  if (options.file) options.file = std::filesystem::absolute(*options.file);
  const auto folder = WorkingFolder(options);
  if (!folder) {
    log.Write(tavir::LogLevel::Error, "cannot work in the folder asked for");
    return 1;
  }
  const int signalFd = BlockedSignals();
  if (signalFd < 0) {
    log.Write(tavir::LogLevel::Error, "cannot watch the signals");
    return 1;
  }

  // Beside a console in the same folder the player takes the next instance (its own box).
  tavir::PlayerOperatorPort startupPort(log);
  startupPort.AnswerYes(true);
  tavir::InstanceLock lock;
  const auto instance = tavir::ClaimInstance(*folder, startupPort, lock);
  if (!instance) {
    log.Write(tavir::LogLevel::Error, "four consoles already run in " + folder->string());
    return 1;
  }

#ifdef TAVIR_PLAYER_SONGS
  // Songs through Qt Multimedia on its GStreamer backend, which needs no display and keeps time on a
  // fake sink without a sound card; its FFmpeg backend crashes without an audio device.
  // Qt and the media framework start with the first song only.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
  std::unique_ptr<QCoreApplication> app;
  tavir::LazySongPlayer songs([&app, &argc, argv]() -> std::unique_ptr<tavir::SongPlayer> {
    if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<tavir::QtSongPlayer>();
  });
  tavir::SongPlayer* songPlayer = &songs;
  const auto runQtEvents = [&app] {
    if (app) QCoreApplication::processEvents();
  };
#else
  tavir::SongPlayer* songPlayer = nullptr;
  const auto runQtEvents = [] {};
#endif

  tavir::VxUsbDmxDevice device;
  tavir::DeadlinePacer engineClock;
  tavir::SystemScheduleClock clock;
  tavir::PlayerHost host{*folder, device, engineClock, engineClock, clock, log, *instance};
  host.songs = songPlayer;
  // Work posted from other threads (a remote action waiting for its reply) runs at once, not at
  // the next turn.
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  host.wakeLoop = [wakeFd] {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
  };
  tavir::PlayerService player(host, tavir::PlayRequest{options.file, options.loop});
  player.Start();

  std::optional<tavir::ControlSocketServer> control;
  if (auto path = tavir::ControlSocketPath(*folder, *instance)) {
    control.emplace(*path, [&player](const std::string& word) {
      const auto command = tavir::ParseControlWord(word);
      if (command) player.session().Control(*command);
      return command.has_value();
    });
    std::string error;
    if (!control->Listen(error)) {
      log.Write(tavir::LogLevel::Warning, "external control is off: " + error);
      control.reset();
    }
  }

  tavir::ServiceNotifier notifier;
  notifier.Ready(options.file ? "playing " + options.file->string() : "following the schedules");
  log.Write(tavir::LogLevel::Notice,
            "started in " + folder->string() + " as instance " + std::to_string(*instance));

  bool running = true;
  while (running) {
    pollfd watched[3] = {
        {signalFd, POLLIN, 0}, {control ? control->fd() : -1, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    ::poll(watched, 3, kTurnMs);
    std::uint64_t wakes = 0;
    [[maybe_unused]] const auto woken = ::read(wakeFd, &wakes, sizeof wakes);
    signalfd_siginfo info{};
    while (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGHUP) {
        notifier.Reloading();
        player.Reload();
        notifier.Ready("reloaded");
      } else {
        running = false;
      }
    }
    if (control && (watched[1].revents & POLLIN) != 0) control->Serve();
    runQtEvents();
    player.Turn();
    notifier.KeepAlive(clock.MonotonicMs());
    if (player.Finished()) running = false;
  }
  notifier.Stopping();
  control.reset();
  player.Stop();
  ::close(signalFd);
  ::close(wakeFd);
  return 0;
}
