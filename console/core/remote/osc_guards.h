#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "console/core/remote/remote_settings.h"

namespace tavir {

// Loopback always; from the network only when it is allowed and the sender is listed.
bool OscSenderAllowed(const RemoteSettings& settings, std::uint32_t sender);

using OscClock = std::chrono::steady_clock;

// Bounds the work one sender can cause: at most `perSecond` messages in each one-second window;
// the rest are dropped unread. The table of senders is cleared with each window, so a flood from
// many addresses cannot grow it beyond one window's datagrams.
class OscSenderBudget {
 public:
  static constexpr int kDefaultPerSecond = 200;

  explicit OscSenderBudget(int perSecond = kDefaultPerSecond) : perSecond_(perSecond) {}
  // True when `sender` (IPv4, host order) may send one more message now.
  bool Take(std::uint32_t sender, OscClock::time_point now);

 private:
  int perSecond_;
  OscClock::time_point windowStart_{};
  std::unordered_map<std::uint32_t, int> used_;
};

// Where state feedback goes: IPv4 address and UDP port, host order.
struct OscEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const OscEndpoint&) const = default;
};

// The clients that asked for the state. Bounded, and each subscription expires unless the client
// subscribes again within kLifetime, so a panel that went away is not sent to for ever.
class OscSubscriptions {
 public:
  static constexpr std::size_t kMaxSubscribers = 16;
  static constexpr std::chrono::seconds kLifetime{60};

  enum class Added { kNew, kRenewed, kFull };
  Added Subscribe(OscEndpoint endpoint, OscClock::time_point now);
  void Unsubscribe(OscEndpoint endpoint);
  // Unsubscribes every endpoint at `address` (a client that asks to stop from another port).
  void UnsubscribeAddress(std::uint32_t address);
  // Drops the subscriptions that expired by `now`; the live ones remain.
  void Expire(OscClock::time_point now);
  std::vector<OscEndpoint> Endpoints() const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    OscEndpoint endpoint;
    OscClock::time_point expires;
  };
  std::vector<Entry> entries_;
};

}  // namespace tavir
