#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/remote/play_time_meter.h"
#include "console/core/remote/remote_console.h"
#include "console/core/remote/remote_mailbox.h"
#include "console/core/remote/remote_operator_port.h"

namespace tavir {

// Runs one remote action on the console's own thread through the commands the window's buttons
// use, with `router` diverted to a port that keeps what the console says for the reply.
RemoteReply RunRemoteAction(Console& console, OperatorRouter& router, const RemoteAction& action);
// What a remote client sees of `console` now (the console's own thread).
RemoteState TakeRemoteState(Console& console);
// The program files in "TR-Chases/" of `programFolder`, sorted: the names kOpenProgram takes.
std::vector<std::string> ListRemotePrograms(const std::filesystem::path& programFolder);

// The console as the remote servers see it, for an owner that runs the console on one thread (the
// window, the player). Servers call Run from their threads; the owner is woken through `wake` and
// calls Drain on its thread, and Publish whenever the console may have changed.
class ConsoleRemote : public RemoteConsole {
 public:
  ConsoleRemote(Console& console, OperatorRouter& router, std::function<void()> wake);

  RemoteReply Run(const RemoteAction& action) override;
  RemoteState State() const override;
  std::vector<std::string> ProgramNames() const override;
  std::vector<std::string> ShowListRows() const override;

  // --- the owner's thread
  // Runs what the servers posted, publishing the state after each action.
  void Drain();
  // Takes a new snapshot of the state and the show list for the servers.
  void Publish();
  // The clock of the time point (milliseconds); the steady clock unless a test sets one.
  void SetClock(std::function<std::uint64_t()> nowMs) { nowMs_ = std::move(nowMs); }
  // Releases every waiting server: call before the console goes.
  void Close() { mailbox_.Close(); }

 private:
  Console& console_;
  OperatorRouter& router_;
  RemoteMailbox mailbox_;
  mutable std::mutex snapshotMutex_;
  RemoteState state_;
  std::vector<std::string> showListRows_;
  std::function<std::uint64_t()> nowMs_;
  PlayTimeMeter playTime_;
};

}  // namespace tavir
