#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "console/core/network/net_transport.h"

namespace tavir::testing {

// The interface index the fake adapter has; datagrams arrive on it unless a test says otherwise.
inline constexpr unsigned kFakeAdapterInterface = 3;

// A socket that records what is sent through it and hands out datagrams queued by the test.
class FakeNetSocket : public NetSocket {
 public:
  struct Sent {
    std::uint64_t time;
    NetEndpoint to;
    std::vector<std::uint8_t> bytes;
  };

  std::function<std::uint64_t()> timeSource;

  void Queue(std::vector<std::uint8_t> bytes, NetEndpoint from = {0x0A000002, 6454},
             unsigned arrivedOn = kFakeAdapterInterface) {
    std::lock_guard lock(mutex_);
    incoming_.push_back({from, std::move(bytes), arrivedOn});
  }
  std::vector<Sent> SentPackets() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  int drains() const { return drains_; }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return incoming_.size();
  }
  // The multicast groups joined now, each with the adapter address it was joined on.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> groups() const {
    std::lock_guard lock(mutex_);
    return groups_;
  }
  int ttl() const {
    std::lock_guard lock(mutex_);
    return ttl_;
  }

  void SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({timeSource ? timeSource() : 0, to, {bytes.begin(), bytes.end()}});
  }
  std::size_t Drain(const Handler& handle) override {
    std::deque<Incoming> taken;
    {
      std::lock_guard lock(mutex_);
      ++drains_;
      taken.swap(incoming_);
    }
    for (const Incoming& in : taken) handle(Datagram{in.from, in.bytes, in.arrivedOn});
    return taken.size();
  }
  bool JoinGroup(std::uint32_t group, std::uint32_t adapterAddress) override {
    std::lock_guard lock(mutex_);
    groups_.emplace_back(group, adapterAddress);
    return true;
  }
  void LeaveGroup(std::uint32_t group, std::uint32_t adapterAddress) override {
    std::lock_guard lock(mutex_);
    std::erase(groups_, std::pair{group, adapterAddress});
  }
  void SetMulticastTtl(int ttl) override {
    std::lock_guard lock(mutex_);
    ttl_ = ttl;
  }

 private:
  struct Incoming {
    NetEndpoint from;
    std::vector<std::uint8_t> bytes;
    unsigned arrivedOn;
  };
  mutable std::mutex mutex_;
  std::deque<Incoming> incoming_;
  std::vector<Sent> sent_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> groups_;
  int ttl_ = 0;
  int drains_ = 0;
};

// A transport that hands the engine four fake sockets (or fewer, with an error) and keeps them
// reachable for the test after the engine took ownership.
class FakeNetTransport : public NetTransport {
 public:
  FakeNetSocket* sender = nullptr;
  FakeNetSocket* artNet = nullptr;
  FakeNetSocket* tavirNet = nullptr;
  FakeNetSocket* sacn = nullptr;
  std::function<std::uint64_t()> timeSource;
  // When set, the Art-Net socket "fails" with this error.
  std::optional<std::string> artNetError;
  // When set, the sACN socket "fails" with this error.
  std::optional<std::string> sacnError;
  // This machine's addresses besides the adapter's own.
  std::vector<std::uint32_t> otherOwnAddresses;
  // What the console chooses from: the loopback, whatever adapters the machine has.
  std::vector<NetAdapter> adapters = {MakeAdapter(0x7F000001, 0xFF000000, "lo")};

  std::vector<NetAdapter> Adapters() override { return adapters; }
  int opens() const { return opens_.load(); }
  NetAdapter openedOn() const {
    std::lock_guard lock(mutex_);
    return adapter_;
  }

  NetSockets Open(const NetAdapter& adapter) override {
    NetSockets sockets;
    sockets.sender = Make(sender);
    if (artNetError) {
      sockets.error = *artNetError;
    } else {
      sockets.artNet = Make(artNet);
    }
    sockets.tavirNet = Make(tavirNet);
    if (sacnError) {
      sockets.sacnError = *sacnError;
    } else {
      sockets.sacn = Make(sacn);
    }
    sockets.filter.adapterInterface = kFakeAdapterInterface;
    sockets.filter.ownAddresses = otherOwnAddresses;
    sockets.filter.ownAddresses.push_back(adapter.address);
    {
      std::lock_guard lock(mutex_);
      adapter_ = adapter;
    }
    ++opens_;
    return sockets;
  }

 private:
  std::unique_ptr<NetSocket> Make(FakeNetSocket*& keep) {
    auto socket = std::make_unique<FakeNetSocket>();
    socket->timeSource = timeSource;
    keep = socket.get();
    return socket;
  }
  mutable std::mutex mutex_;
  NetAdapter adapter_;
  std::atomic<int> opens_{0};
};

}  // namespace tavir::testing
