#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/console_remote.h"
#include "console/core/remote/remote_operator_port.h"
#include "console/core/remote/remote_service.h"
#include "console/player/player_log.h"

namespace tavir {

// Remote control of the player: the servers live as long as the player and reach, through this
// object, the ConsoleRemote of whichever console the player runs now (a reload builds a new one).
// Actions run on the player's thread: a server's post asks `post` for a drain there.
class PlayerRemote final : public RemoteConsole {
 public:
  static constexpr std::uint64_t kPublishPeriodMs = 100;

  PlayerRemote(std::filesystem::path programFolder, PlayerLog& log,
               std::function<void(std::function<void()>)> post);
  ~PlayerRemote() override;
  PlayerRemote(const PlayerRemote&) = delete;
  PlayerRemote& operator=(const PlayerRemote&) = delete;

  // --- the player's thread
  // Serves `console` from now on and starts, keeps or stops the servers as its settings say.
  void Attach(Console& console, OperatorRouter& router);
  // Releases every waiting server and forgets the console: call before it goes.
  void Detach();
  // Renews the servers' snapshot when it is due and a server runs.
  void Turn(std::uint64_t monotonicMs);
  // Stops the servers and detaches.
  void Stop();
  const RemoteService& service() const { return service_; }

  // --- any server thread
  RemoteReply Run(const RemoteAction& action) override;
  RemoteState State() const override;
  std::vector<std::string> ProgramNames() const override;
  std::vector<std::string> ShowListRows() const override;

 private:
  std::shared_ptr<ConsoleRemote> Current() const;
  void Drain();

  std::filesystem::path programFolder_;
  PlayerLog& log_;
  std::function<void(std::function<void()>)> post_;
  mutable std::mutex currentMutex_;
  // Shared so that a server thread still inside a call keeps the closed one alive until it is done.
  std::shared_ptr<ConsoleRemote> current_;
  std::uint64_t lastPublishMs_ = 0;
  // Last: its threads stop before the rest goes.
  RemoteService service_;
};

}  // namespace tavir
