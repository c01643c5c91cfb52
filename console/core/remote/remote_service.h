#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "common/result.h"
#include "console/core/remote/remote_console.h"
#include "console/core/remote/osc_server.h"
#include "console/core/remote/remote_http_server.h"
#include "console/core/remote/remote_settings.h"

namespace tavir {

// The one owner of the remote servers of a console: starts and stops them as the settings say,
// with the access key of the console's working folder. The window owns one, the player will too.
class RemoteService {
 public:
  RemoteService(RemoteConsole& console, std::filesystem::path programFolder);
  ~RemoteService();
  RemoteService(const RemoteService&) = delete;
  RemoteService& operator=(const RemoteService&) = delete;

  // Starts, restarts or stops the servers for `settings` and the key stored now (a renewed key
  // drops the clients that hold the old one). Fails, with the reason, when a server cannot start;
  // the others run on.
  Status Apply(const RemoteSettings& settings);
  // Stops both servers.
  void Stop();

  const RemoteSettings& settings() const { return settings_; }
  bool httpRunning() const { return http_.running(); }
  std::uint16_t httpPort() const { return http_.port(); }
  std::size_t webSocketClients() const { return http_.webSocketClients(); }
  bool oscRunning() const { return osc_.running(); }
  std::uint16_t oscPort() const { return osc_.port(); }
  // Whether any server runs, so the owner keeps the console's snapshot fresh.
  bool anyRunning() const { return httpRunning() || oscRunning(); }

 private:
  Status ApplyHttp(const RemoteSettings& settings);

  std::filesystem::path keyPath_;
  RemoteSettings settings_;
  RemoteHttpOptions httpOptions_;
  RemoteHttpServer http_;
  OscServer osc_;
};

}  // namespace tavir
