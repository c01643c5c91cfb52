#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
  // Index of the interface it arrived on; 0 when not known.
  unsigned arrivedOn = 0;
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
  // Multicast, for the sockets that take part in it (sACN); the others refuse or ignore it.
  // Joins `group` on the adapter with address `adapterAddress`; false when the system refused.
  virtual bool JoinGroup(std::uint32_t /*group*/, std::uint32_t /*adapterAddress*/) { return false; }
  virtual void LeaveGroup(std::uint32_t /*group*/, std::uint32_t /*adapterAddress*/) {}
  // Hops a multicast datagram sent from this socket may take.
  virtual void SetMulticastTtl(int /*ttl*/) {}
};

inline constexpr std::uint16_t kNetSourcePort = 5464;

// Which received datagrams the engine takes. The receive sockets listen on every interface, but
// only what reached the chosen adapter counts, and nothing the console sent itself: its packets
// leave from port 5464 of one of this machine's addresses, and broadcasts come back to it.
struct ReceiveFilter {
  unsigned adapterInterface = 0;  // 0: the adapter is gone, nothing is taken
  std::vector<std::uint32_t> ownAddresses;

  bool Takes(const Datagram& datagram) const;
};

// A receive socket seen through a filter: what the filter refuses is read and dropped.
class FilteredSocket final : public NetSocket {
 public:
  FilteredSocket(std::unique_ptr<NetSocket> socket, const ReceiveFilter& filter)
      : socket_(std::move(socket)), filter_(filter) {}
  void SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) override { socket_->SendTo(to, bytes); }
  // Counts what was read, taken or not.
  std::size_t Drain(const Handler& handle) override;
  bool JoinGroup(std::uint32_t group, std::uint32_t adapterAddress) override {
    return socket_->JoinGroup(group, adapterAddress);
  }
  void LeaveGroup(std::uint32_t group, std::uint32_t adapterAddress) override {
    socket_->LeaveGroup(group, adapterAddress);
  }

 private:
  std::unique_ptr<NetSocket> socket_;
  const ReceiveFilter& filter_;
};

// The engine's sockets, opened once on the chosen adapter. A socket that could not be opened is
// null and `error` says which port failed and why.
struct NetSockets {
  std::unique_ptr<NetSocket> sender;    // bound to the adapter, source port 5464, may broadcast and
                                        // sends multicast out of the adapter
  std::unique_ptr<NetSocket> artNet;    // Art-Net's port 6454
  std::unique_ptr<NetSocket> tavirNet;  // TAVIR-Net's port 6858, where the boxes answer the poll
  std::unique_ptr<NetSocket> sacn;      // sACN's port 5568, unicast and the groups it joins
  ReceiveFilter filter;                 // for artNet, tavirNet and sacn
  std::string error;
  // sACN is an addition beside Art-Net: its socket failing does not make the Art-Net failure message.
  std::string sacnError;
};

// The adapters to choose from and the engine's sockets on one of them; the production one lists
// the system's adapters and makes UDP sockets, tests hand out their own.
class NetTransport {
 public:
  virtual ~NetTransport() = default;
  virtual std::vector<NetAdapter> Adapters() = 0;
  virtual NetSockets Open(const NetAdapter& adapter) = 0;
};

}  // namespace tavir
