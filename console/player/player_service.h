#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "console/core/console.h"
#include "console/core/remote/remote_operator_port.h"
#include "console/player/command_queue.h"
#include "console/player/player_log.h"
#include "console/player/player_operator_port.h"
#include "console/player/player_remote.h"
#include "console/player/player_session.h"
#include "console/player/schedule_clock.h"
#include "console/player/schedule_runner.h"
#include "console/player/timer_schedule.h"

namespace tavir {

// What the player needs from outside; production passes the real box driver, the console's clock
// and the system's clocks, tests pass fakes.
struct PlayerHost {
  std::filesystem::path folder;
  DmxDevice& device;
  TimerService& timer;
  Pacer& pacer;
  ScheduleClock& clock;
  PlayerLog& log;
  int instanceNumber = 1;
  NetTransport* netTransport = nullptr;
  TimerService* recPlayTimer = nullptr;
  OlaLinkFactory olaLinks{};
  // The show list's songs; null for a player that plays none (the show list still runs).
  SongPlayer* songs = nullptr;
  // How long the driver needs after opening a box before it streams to it; a stop waits for it so
  // that the dark frame reaches the box (a fake box needs no time).
  std::chrono::milliseconds boxOpenSettle{1200};
  // Wakes the loop that calls Turn when work is posted from another thread; may be empty (the
  // work then waits for the next turn).
  std::function<void()> wakeLoop{};
};

// What to play: a file (once or looping), or, without one, the schedules of the "Timer" folder.
struct PlayRequest {
  std::optional<std::filesystem::path> file;
  bool loop = false;
};

// The unattended player: one console, the session that plays on it, the schedules and their
// runner, the remote-control servers its settings enable, and the queue of work for its thread.
// Everything runs on the thread that calls Turn; other threads (control socket, show list, the
// remote-control servers) reach it through commands().
class PlayerService final : private ScheduleTarget {
 public:
  static constexpr std::uint64_t kStatusPeriodMs = 400;

  PlayerService(const PlayerHost& host, PlayRequest request);
  ~PlayerService();
  PlayerService(const PlayerService&) = delete;
  PlayerService& operator=(const PlayerService&) = delete;

  // Starts the console and plays the file, or what the schedule says holds now.
  void Start();
  // One turn of the loop: the queued work, the schedule, the session, the status poll.
  void Turn();
  // SIGHUP: the settings and the schedules read again (a new console), then the file again or what
  // the schedule says holds now.
  void Reload();
  // SIGTERM: everything stopped, the outputs dark, the console shut down (network streams end
  // with their terminated packets, the box is closed).
  void Stop();
  // A file played once has come to its end.
  bool Finished() const;

  // The hook for remote control: post work here, it runs on the player's thread at the next turn.
  CommandQueue& commands() { return commands_; }
  PlayerSession& session() { return *session_; }
  Console& console() { return *console_; }
  const PlayerRemote& remote() const { return remote_; }
  const TimerSchedule& schedule() const { return schedule_; }

 private:
  void RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) override;
  void BuildConsole();
  void DropConsole();
  void LoadSchedule();
  void PlayRequested();

  PlayerHost host_;
  PlayRequest request_;
  PlayerOperatorPort port_;
  // The console speaks to port_, or, while a remote action runs, to that action's reply.
  OperatorRouter router_{port_};
  CommandQueue commands_;
  PlayerRemote remote_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<PlayerSession> session_;
  TimerSchedule schedule_;
  ScheduleRunner runner_;
  bool followSchedule_ = false;
  bool started_ = false;
  bool stopped_ = false;
  bool played_ = false;
  bool boxSeen_ = false;
  // Counts the consoles made, so work queued for one that is gone is not run.
  std::uint64_t generation_ = 0;
  std::thread::id ownThread_;
  std::chrono::steady_clock::time_point openedAt_{};
  std::uint64_t lastStatusMs_ = 0;
};

}  // namespace tavir
