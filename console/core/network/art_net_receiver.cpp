#include "console/core/network/art_net_receiver.h"

#include <algorithm>
#include <mutex>

namespace tavir {

ArtNetReceiver::ArtNetReceiver(const NetSettings& settings, NetEngineLinks links, NetCounters& counters)
    : settings_(settings), links_(links), counters_(counters) {}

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
    UniverseBuffer levels;
    {
      std::lock_guard lock(links_.show.outputMutex);
      UniverseBuffer& output = links_.show.outputUniverses()[target];
      std::copy_n(pending_[target].begin(), channels, output.begin());
      levels = output;
    }
    links_.device.SetDmxUx(static_cast<std::uint8_t>(target), levels.data());
    applied = true;
  }
  if (applied && events_ && links_.playback.fadersFollow() && !links_.status.windowMinimised.load()) {
    events_->RefreshFaders();
  }
}

}  // namespace tavir
