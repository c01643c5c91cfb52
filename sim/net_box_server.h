#pragma once

// Puts a SimNetBox on the network: it listens on TAVIR-Net's port on every local address (so it
// hears the console's broadcast poll) and on its own address, answers from its own address to
// the poller's TAVIR-Net port, and optionally appends every DMX packet to a dump file.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/result.h"
#include "console/core/network/udp_socket.h"
#include "sim/net_box.h"

namespace tavir::sim {

struct NetBoxOptions {
  std::uint32_t address = 0;       // host order: where the box answers from and takes DMX
  std::filesystem::path dumpPath;  // empty: no dump
};

class NetBoxServer {
 public:
  static Result<std::unique_ptr<NetBoxServer>> Start(const NetBoxOptions& options);
  ~NetBoxServer();
  NetBoxServer(const NetBoxServer&) = delete;
  NetBoxServer& operator=(const NetBoxServer&) = delete;

  void Stop();
  SimNetBox& box() { return box_; }

 private:
  NetBoxServer(std::unique_ptr<UdpSocket> anyAddress, std::unique_ptr<UdpSocket> ownAddress, std::FILE* dump);
  void Loop();
  void Serve(UdpSocket& socket);

  SimNetBox box_;
  std::unique_ptr<UdpSocket> anyAddress_;
  std::unique_ptr<UdpSocket> ownAddress_;
  std::FILE* dump_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tavir::sim
