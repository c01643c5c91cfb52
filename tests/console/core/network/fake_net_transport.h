#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "console/core/network/net_transport.h"

namespace tavir::testing {

// A socket that records what is sent through it and hands out datagrams queued by the test.
class FakeNetSocket : public NetSocket {
 public:
  struct Sent {
    std::uint64_t time;
    NetEndpoint to;
    std::vector<std::uint8_t> bytes;
  };

  std::function<std::uint64_t()> timeSource;

  void Queue(std::vector<std::uint8_t> bytes, NetEndpoint from = {0x0A000002, 6454}) {
    std::lock_guard lock(mutex_);
    incoming_.push_back({from, std::move(bytes)});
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

  void SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({timeSource ? timeSource() : 0, to, {bytes.begin(), bytes.end()}});
  }
  std::size_t Drain(const Handler& handle) override {
    std::deque<std::pair<NetEndpoint, std::vector<std::uint8_t>>> taken;
    {
      std::lock_guard lock(mutex_);
      ++drains_;
      taken.swap(incoming_);
    }
    for (const auto& [from, bytes] : taken) handle(Datagram{from, bytes});
    return taken.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::pair<NetEndpoint, std::vector<std::uint8_t>>> incoming_;
  std::vector<Sent> sent_;
  int drains_ = 0;
};

// A transport that hands the engine three fake sockets (or fewer, with an error) and keeps them
// reachable for the test after the engine took ownership.
class FakeNetTransport : public NetTransport {
 public:
  FakeNetSocket* sender = nullptr;
  FakeNetSocket* artNet = nullptr;
  FakeNetSocket* tavirNet = nullptr;
  std::function<std::uint64_t()> timeSource;
  // When set, the Art-Net socket "fails" with this error.
  std::optional<std::string> artNetError;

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
