#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "console/core/network/net_adapter.h"

namespace tavir {

// A UDP address in host byte order.
struct NetEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const NetEndpoint&) const = default;
};

struct Datagram {
  NetEndpoint from;
  std::span<const std::uint8_t> bytes;
};

// One UDP socket as the network engine uses it. The production socket is UdpSocket; tests use fakes.
class NetSocket {
 public:
  using Handler = std::function<void(const Datagram&)>;
  virtual ~NetSocket() = default;
  // Send errors are not the engine's business: a lost DMX frame is replaced by the next.
  virtual void SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) = 0;
  // Hands every datagram waiting now to `handle`, without blocking; returns how many there were.
  virtual std::size_t Drain(const Handler& handle) = 0;
};

// The engine's sockets, opened once on the chosen adapter. A socket that could not be opened is
// null and `error` says which port failed and why.
struct NetSockets {
  std::unique_ptr<NetSocket> sender;    // bound to the adapter, source port 5464, may broadcast
  std::unique_ptr<NetSocket> artNet;    // Art-Net's port 6454
  std::unique_ptr<NetSocket> tavirNet;  // TAVIR-Net's port 6858, where the boxes answer the poll
  std::string error;
};

// Opens the engine's sockets; the production one makes UDP sockets, tests hand out fakes.
class NetTransport {
 public:
  virtual ~NetTransport() = default;
  virtual NetSockets Open(const NetAdapter& adapter) = 0;
};

inline constexpr std::uint16_t kNetSourcePort = 5464;

}  // namespace tavir
