#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/result.h"
#include "console/core/remote/remote_console.h"
#include "console/core/remote/remote_rate_limit.h"
#include "console/core/remote/remote_settings.h"

struct mg_context;
struct mg_connection;

namespace tavir {

struct RemoteHttpOptions {
  std::uint16_t port = kRemoteDefaultHttpPort;  // 0 lets the system choose (tests)
  // Listen on every IPv4 address (with the key required from other hosts); loopback only otherwise.
  bool allowNetwork = false;
  std::string key;
  // Push the faders' levels over the WebSocket.
  bool faderLevels = false;

  bool operator==(const RemoteHttpOptions&) const = default;
};

// The JSON API under /api/v1/, its WebSocket and the phone page, on CivetWeb. Requests are checked
// by CheckRemoteRequest before anything else happens; actions go to the console through
// RemoteConsole::Run, which is bounded, so no client holds anything of the show for long. A thread
// of its own pushes the state to WebSocket clients when it changes, at most 10 times a second.
class RemoteHttpServer {
 public:
  // The most WebSocket clients at once; CivetWeb gives each a thread of its pool.
  static constexpr int kMaxWebSocketClients = 64;

  explicit RemoteHttpServer(RemoteConsole& console);
  ~RemoteHttpServer();
  RemoteHttpServer(const RemoteHttpServer&) = delete;
  RemoteHttpServer& operator=(const RemoteHttpServer&) = delete;

  Status Start(const RemoteHttpOptions& options);
  void Stop();
  bool running() const { return context_ != nullptr; }
  // The port it listens on (the chosen one when started with 0).
  std::uint16_t port() const { return port_; }
  std::size_t webSocketClients() const;

 private:
  static int OnRequest(mg_connection* connection);
  static int OnWebSocketConnect(const mg_connection* connection, void* self);
  static void OnWebSocketReady(mg_connection* connection, void* self);
  static int OnWebSocketData(mg_connection* connection, int opcode, char* data, std::size_t size, void* self);
  static void OnWebSocketClose(const mg_connection* connection, void* self);

  int Serve(mg_connection* connection);
  void PushStates();
  void SendState(mg_connection* connection, const std::string& json);

  RemoteConsole& console_;
  RemoteHttpOptions options_;
  mg_context* context_ = nullptr;
  std::uint16_t port_ = 0;
  RemoteRateLimit rateLimit_;

  mutable std::mutex clientsMutex_;
  std::set<mg_connection*> clients_;
  std::atomic<int> admitted_{0};
  std::string lastState_;

  std::mutex pushMutex_;
  std::condition_variable pushWake_;
  bool stopping_ = false;
  std::thread pusher_;
};

}  // namespace tavir
