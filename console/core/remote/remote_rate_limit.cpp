#include "console/core/remote/remote_rate_limit.h"

#include <algorithm>

namespace tavir {

bool RemoteRateLimit::Take(const std::string& peer, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(peer);
  if (found == buckets_.end()) {
    if (buckets_.size() >= kMaxPeers) Forget(now);
    found = buckets_.emplace(peer, Bucket{burst_, now}).first;
  }
  Bucket& bucket = found->second;
  const double seconds = std::chrono::duration<double>(now - bucket.last).count();
  bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, seconds) * perSecond_);
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

// Drops the buckets that have refilled (their peers are as good as new); if none has, all of them,
// which at worst gives a flooding crowd one more burst.
void RemoteRateLimit::Forget(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double seconds = std::chrono::duration<double>(now - entry.second.last).count();
    return entry.second.tokens + seconds * perSecond_ >= burst_;
  });
  if (buckets_.size() >= kMaxPeers) buckets_.clear();
}

}  // namespace tavir
