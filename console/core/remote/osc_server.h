#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "common/result.h"
#include "console/core/remote/remote_console.h"
#include "console/core/remote/remote_settings.h"

namespace tavir {

// The OSC server (UDP, messages decoded by liblo): maps each message to a RemoteAction and runs it
// through the console, and sends the state to subscribed clients when it changes, looking at most
// kStateChecksPerSecond times a second. It listens on 127.0.0.1 unless the local network is
// allowed; then it also takes the senders listed in the settings. Everything runs on its own
// thread, which touches the console only through RemoteConsole.
class OscServer {
 public:
  static constexpr int kStateChecksPerSecond = 10;
  // Datagrams read in one go before the state is looked at again, so a flood cannot starve it.
  static constexpr int kDatagramsPerWake = 64;

  explicit OscServer(RemoteConsole& console);
  ~OscServer();
  OscServer(const OscServer&) = delete;
  OscServer& operator=(const OscServer&) = delete;

  // Binds `settings.oscPort` (0: a free port, for tests) and starts the thread; a running server
  // is stopped first. Fails, with the reason, when the port cannot be bound.
  Status Start(const RemoteSettings& settings);
  void Stop();
  bool running() const { return thread_.joinable(); }
  // The bound port while running.
  std::uint16_t port() const { return port_; }

 private:
  class Loop;

  RemoteConsole& console_;
  int socket_ = -1;
  int wake_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace tavir
