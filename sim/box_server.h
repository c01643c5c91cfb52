#pragma once

// Makes a SimBox visible to driver libraries as a plugged-in box: a Unix-domain SOCK_SEQPACKET
// socket "<name>.sock" in a shared folder. The box is plugged in while the server runs and
// unplugged when it stops. The box takes one host report per `reportInterval`, as a USB endpoint
// would, so a host streams at the box's pace.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/result.h"
#include "sim/sim_box.h"

namespace tavir::sim {

struct ServerOptions {
  std::filesystem::path socketDir;
  std::string name;  // empty: "box-<pid>"
  BoxIdentity identity = DefaultIdentity();
  InputPattern pattern;
  std::chrono::microseconds reportInterval{1000};
  std::chrono::milliseconds inputFramePeriod{25};
  std::filesystem::path dumpPath;  // empty: no dump
  BoxFaults faults;
};

// Called on the server's thread for every report a host wrote, with its arrival time in
// microseconds on the monotonic clock.
using ReportObserver = std::function<void(std::int64_t micros, std::span<const std::uint8_t> report)>;

class BoxServer {
 public:
  static Result<std::unique_ptr<BoxServer>> Start(ServerOptions options);
  ~BoxServer();
  BoxServer(const BoxServer&) = delete;
  BoxServer& operator=(const BoxServer&) = delete;

  // Unplugs the box: the socket disappears, connections close. Safe to call twice.
  void Stop();

  SimBox& box() { return box_; }
  const std::filesystem::path& socketPath() const { return socketPath_; }
  // Sends `message` as it is to every connected host (for feeding hosts malformed reports).
  void SendRaw(std::vector<std::uint8_t> message);
  void SetReportObserver(ReportObserver observer);
  // Hosts connected right now.
  int Connections() const { return connections_.load(); }

 private:
  BoxServer(ServerOptions options, int listenFd, int wakeFd, std::FILE* dump);
  void Loop();
  void Broadcast(std::span<const std::uint8_t> message);
  void TakeReport(int fd, std::size_t index);

  ServerOptions options_;
  SimBox box_;
  std::filesystem::path socketPath_;
  int listenFd_;
  int wakeFd_;
  std::FILE* dump_;
  std::string hello_;
  std::vector<int> clients_;  // server thread only
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards the two below
  std::vector<std::vector<std::uint8_t>> rawQueue_;
  ReportObserver observer_;
  std::thread thread_;
  bool stopped_ = false;
};

// Microseconds on the monotonic clock, the time base of report dumps.
std::int64_t MonotonicMicros();

}  // namespace tavir::sim
