#include "console/core/network/sacn_link.h"

#include <algorithm>

namespace tavir {
namespace {

// How often the live list of sources is refreshed for the window: often enough to look live, rarely
// enough that a flood of packets does not make a list per packet.
constexpr std::uint64_t kPublishEveryMs = 250;

// Settings under which the running streams go on; the others need new streams (another CID is
// another source, other universes or addresses are other streams for their receivers).
bool SameStreams(const SacnSettings& a, const SacnSettings& b) {
  return a.cid == b.cid && a.firstUniverse == b.firstUniverse && a.secondUniverse == b.secondUniverse &&
         a.multicast == b.multicast && a.destination == b.destination;
}

bool SameReception(const SacnSettings& a, const SacnSettings& b) {
  return a.firstUniverse == b.firstUniverse && a.secondUniverse == b.secondUniverse &&
         a.acceptPreview == b.acceptPreview;
}

std::vector<std::uint16_t> Universes(const SacnSettings& settings) {
  return {settings.firstUniverse, settings.secondUniverse};
}

}  // namespace

void SacnLink::Attach(NetSocket& sender, NetSocket& receiver, std::uint32_t adapterAddress) {
  sender_ = &sender;
  receiver_ = &receiver;
  adapterAddress_ = adapterAddress;
}

void SacnLink::Step(std::uint64_t nowMs, bool active, std::uint32_t sendIntervalMs) {
  if (sender_ == nullptr || receiver_ == nullptr) return;
  SendStep(nowMs, active, sendIntervalMs);
  ReceiveStep(nowMs, active);
}

void SacnLink::SendStep(std::uint64_t nowMs, bool active, std::uint32_t sendIntervalMs) {
  const bool wanted = active && settings_.send;
  if (sending_ && !sending_->sender.Stopped()) {
    if (!wanted || !SameStreams(sending_->settings, settings_) ||
        sending_->sendIntervalMs != sendIntervalMs) {
      sending_->sender.Stop();
    } else {
      if (settings_.ttl != sending_->settings.ttl) sender_->SetMulticastTtl(settings_.ttl);
      sending_->sender.Rename({settings_.cid, settings_.sourceName, settings_.priority, false});
      sending_->settings = settings_;
    }
  }
  if (sending_ && sending_->sender.Stopped()) sending_.reset();
  if (!sending_ && wanted) {
    sending_.emplace(Outgoing{SacnSender({settings_.cid, settings_.sourceName, settings_.priority, false},
                                         Universes(settings_), sendIntervalMs),
                              settings_, sendIntervalMs});
    sender_->SetMulticastTtl(settings_.ttl);
  }
  if (!sending_) return;
  {
    std::lock_guard lock(links_.show.outputMutex);
    std::copy_n(links_.show.outputUniverses().begin(), kSceneUniverses, levels_.begin());
  }
  const SacnSettings& with = sending_->settings;
  sending_->sender.Pass(nowMs, levels_, [&](std::uint16_t universe, std::span<const std::uint8_t> packet) {
    Emit(with, universe, packet);
  });
  if (sending_->sender.Stopped()) sending_.reset();
}

void SacnLink::Emit(const SacnSettings& settings, std::uint16_t universe,
                    std::span<const std::uint8_t> packet) {
  if (settings.multicast) return sender_->SendTo({sacn::MulticastAddress(universe), sacn::kPort}, packet);
  if (settings.destination != 0) sender_->SendTo({settings.destination, sacn::kPort}, packet);
}

void SacnLink::ReceiveStep(std::uint64_t nowMs, bool active) {
  const bool wanted = active && settings_.receive;
  if (receiving_ && (!wanted || !SameReception(receivingWith_, settings_))) StopReceiving();
  if (!receiving_ && wanted) StartReceiving();
  if (!receiving_) {
    receiver_->Drain([](const Datagram&) {});
    return;
  }
  std::array<bool, kSceneUniverses> changed{};
  receiver_->Drain([&](const Datagram& d) {
    const SacnReceiveResult result = receiving_->Take(d.bytes, d.from.address, nowMs);
    const bool levelsMoved =
        result.outcome == SacnReceiveOutcome::kMerged || result.outcome == SacnReceiveOutcome::kEnded;
    if (levelsMoved && result.universeIndex && *result.universeIndex < kSceneUniverses)
      changed[*result.universeIndex] = true;
  });
  if (receiving_->Expire(nowMs)) changed.fill(true);
  // While the console plays, its own levels own the output, as with received Art-Net.
  if (!links_.modes.IsPlaying()) {
    bool applied = false;
    for (std::size_t u = 0; u < kSceneUniverses; ++u) {
      if (!changed[u]) continue;
      if (const auto levels = receiving_->Levels(u)) {
        received_.Apply(u, *levels);
        applied = true;
      }
    }
    if (applied) received_.Applied();
  }
  Publish(nowMs, false);
}

void SacnLink::StartReceiving() {
  receivingWith_ = settings_;
  receiving_.emplace(Universes(settings_), settings_.acceptPreview);
  for (std::uint16_t universe : Universes(settings_)) {
    const std::uint32_t group = sacn::MulticastAddress(universe);
    if (std::find(joined_.begin(), joined_.end(), group) != joined_.end()) continue;
    if (receiver_->JoinGroup(group, adapterAddress_)) joined_.push_back(group);
  }
}

void SacnLink::StopReceiving() {
  for (std::uint32_t group : joined_) receiver_->LeaveGroup(group, adapterAddress_);
  joined_.clear();
  receiving_.reset();
  lastPublishMs_.reset();
  Publish(0, true);
}

void SacnLink::Publish(std::uint64_t nowMs, bool now) {
  if (!now && lastPublishMs_ && nowMs - *lastPublishMs_ < kPublishEveryMs) return;
  if (receiving_) lastPublishMs_ = nowMs;
  std::vector<SacnSourceInfo> sources =
      receiving_ ? receiving_->Sources(nowMs) : std::vector<SacnSourceInfo>{};
  std::lock_guard lock(publishedMutex_);
  sources_ = std::move(sources);
  if (receiving_) counters_ = receiving_->counters();
}

std::vector<SacnSourceInfo> SacnLink::Sources() const {
  std::lock_guard lock(publishedMutex_);
  return sources_;
}

SacnReceiveCounters SacnLink::Counters() const {
  std::lock_guard lock(publishedMutex_);
  return counters_;
}

}  // namespace tavir
