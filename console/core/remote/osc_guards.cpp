#include "console/core/remote/osc_guards.h"

#include <algorithm>

namespace tavir {

bool OscSenderAllowed(const RemoteSettings& settings, std::uint32_t sender) {
  constexpr std::uint32_t kLoopbackNet = 0x7F000000;
  if ((sender & 0xFF000000) == kLoopbackNet) return true;
  return settings.allowNetwork && std::find(settings.oscSenders.begin(), settings.oscSenders.end(), sender) !=
                                      settings.oscSenders.end();
}

bool OscSenderBudget::Take(std::uint32_t sender, OscClock::time_point now) {
  if (now - windowStart_ >= std::chrono::seconds(1) || now < windowStart_) {
    windowStart_ = now;
    used_.clear();
  }
  int& used = used_[sender];
  if (used >= perSecond_) return false;
  ++used;
  return true;
}

OscSubscriptions::Added OscSubscriptions::Subscribe(OscEndpoint endpoint, OscClock::time_point now) {
  Expire(now);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.endpoint == endpoint; });
  if (found != entries_.end()) {
    found->expires = now + kLifetime;
    return Added::kRenewed;
  }
  // A full table keeps the clients it has: a newcomer cannot push out a working panel.
  if (entries_.size() >= kMaxSubscribers) return Added::kFull;
  entries_.push_back({endpoint, now + kLifetime});
  return Added::kNew;
}

void OscSubscriptions::Unsubscribe(OscEndpoint endpoint) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.endpoint == endpoint; });
}

void OscSubscriptions::UnsubscribeAddress(std::uint32_t address) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.endpoint.address == address; });
}

void OscSubscriptions::Expire(OscClock::time_point now) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.expires <= now; });
}

std::vector<OscEndpoint> OscSubscriptions::Endpoints() const {
  std::vector<OscEndpoint> endpoints;
  endpoints.reserve(entries_.size());
  for (const Entry& entry : entries_) endpoints.push_back(entry.endpoint);
  return endpoints;
}

}  // namespace tavir
