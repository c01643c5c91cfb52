#include "console/core/network/art_net_receiver.h"

#include <algorithm>
#include <mutex>

namespace tavir {

ArtNetReceiver::ArtNetReceiver(const NetSettings& settings, NetEngineLinks links, NetCounters& counters)
    : settings_(settings), counters_(counters), received_(links) {}

bool ArtNetReceiver::Step(NetSocket& artNet, NetSocket& sender, NetEndpoint pollReplyTo) {
  const std::size_t read = artNet.Drain([&](const Datagram& d) { Take(d, sender, pollReplyTo); });
  ApplyPending();
  return read != 0;
}

void ArtNetReceiver::Take(const Datagram& datagram, NetSocket& sender, NetEndpoint pollReplyTo) {
  const auto opCode = artnet::OpCodeOf(datagram.bytes);
  if (opCode == artnet::kOpDmx) {
    if (const auto dmx = artnet::ParseArtDmx(datagram.bytes)) TakeDmx(*dmx);
  } else if (opCode == artnet::kOpPoll) {
    const auto reply = artnet::BuildArtPollReply(counters_.pollReplyCount++);
    sender.SendTo(pollReplyTo, reply);
  }
}

void ArtNetReceiver::TakeDmx(const artnet::DmxView& dmx) {
  const auto accepted = artnet::ConsoleUniverseOf(
      dmx, {settings_.net.load(), settings_.subNet.load(), settings_.universe.load()});
  if (!accepted) return;
  const std::size_t target = *accepted;
  counters_.receivedArtDmxCount.fetch_add(1, std::memory_order_relaxed);
  std::copy(dmx.levels.begin(), dmx.levels.end(), pending_[target].begin());
  pendingChannels_[target] = std::max(pendingChannels_[target], dmx.levels.size());
}

void ArtNetReceiver::ApplyPending() {
  bool applied = false;
  for (std::size_t target = 0; target < kSceneUniverses; ++target) {
    const std::size_t channels = pendingChannels_[target];
    if (channels == 0) continue;
    pendingChannels_[target] = 0;
    received_.Apply(target, std::span(pending_[target]).first(channels));
    applied = true;
  }
  if (applied) received_.Applied();
}

}  // namespace tavir
