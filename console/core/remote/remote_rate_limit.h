#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavir {

// Slows down a client that floods: each peer address has a bucket of `burst` requests that refills
// at `perSecond`; a request finding it empty is refused (429) without reaching the console. The
// table is bounded, so a crowd of addresses cannot grow it without end.
class RemoteRateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr double kDefaultBurst = 30;
  static constexpr double kDefaultPerSecond = 30;
  static constexpr std::size_t kMaxPeers = 256;

  explicit RemoteRateLimit(double burst = kDefaultBurst, double perSecond = kDefaultPerSecond)
      : burst_(burst), perSecond_(perSecond) {}

  // Takes one request of `peer` at `now`; false when its bucket is empty.
  bool Take(const std::string& peer, Clock::time_point now);

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point last;
  };

  void Forget(Clock::time_point now);

  const double burst_;
  const double perSecond_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tavir
