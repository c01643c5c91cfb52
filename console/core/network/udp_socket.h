#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/result.h"
#include "console/core/network/net_transport.h"

namespace tavir {

// How a UdpSocket is bound.
struct UdpBinding {
  std::uint32_t address = 0;  // host order; 0 for every local address
  std::uint16_t port = 0;
  // Other programs (another Art-Net application, a second console) may bind the same port.
  bool shareAddress = true;
  bool broadcast = false;
  // Receive buffer asked for, in bytes; the system may grant less.
  int receiveBuffer = 0;
};

// A non-blocking UDP socket that reads in batches (recvmmsg), so one call takes everything a busy
// network has queued.
class UdpSocket final : public NetSocket {
 public:
  // The error names the port and the system's reason.
  static Result<std::unique_ptr<UdpSocket>> Open(const UdpBinding& binding);
  ~UdpSocket() override;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  void SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) override;
  std::size_t Drain(const Handler& handle) override;
  bool JoinGroup(std::uint32_t group, std::uint32_t adapterAddress) override;
  void LeaveGroup(std::uint32_t group, std::uint32_t adapterAddress) override;
  void SetMulticastTtl(int ttl) override;
  // Waits up to `ms` for a datagram; true when one is waiting.
  bool WaitReadable(int ms) const;
  // The port the socket is bound to (useful when bound to port 0).
  std::uint16_t LocalPort() const;
  // The receive buffer the system granted.
  int ReceiveBufferSize() const;
  // For poll() over several sockets.
  int Descriptor() const { return fd_; }

 private:
  static constexpr std::size_t kBatch = 64;
  // Art-Net's largest packet is 530 bytes; larger datagrams are cut here and the parsers see
  // only what fits.
  static constexpr std::size_t kDatagramCapacity = 2048;

  explicit UdpSocket(int fd);

  int fd_;
  std::vector<std::uint8_t> buffers_;
};

}  // namespace tavir
