#pragma once

#include <array>
#include <cstddef>

#include "console/core/network/art_net_packets.h"
#include "console/core/network/net_engine_links.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/net_transport.h"
#include "console/core/network/received_levels.h"

namespace tavir {

// The Art-Net receive step: reads every packet waiting on the Art-Net socket, takes the ArtDmx
// addressed to the console's two universes into output universes 0 and 1 (and the box), and
// answers ArtPolls. Levels of one step are gathered first and applied once per universe, so a
// busy network costs one copy, one driver call and one fader refresh per universe and step.
class ArtNetReceiver {
 public:
  ArtNetReceiver(const NetSettings& settings, NetEngineLinks links, NetCounters& counters);

  void SetEvents(ConsoleEvents* events) { received_.SetEvents(events); }
  // False when nothing was waiting. Poll replies leave by `sender` to `pollReplyTo`.
  bool Step(NetSocket& artNet, NetSocket& sender, NetEndpoint pollReplyTo);

 private:
  void Take(const Datagram& datagram, NetSocket& sender, NetEndpoint pollReplyTo);
  void TakeDmx(const artnet::DmxView& dmx);
  void ApplyPending();

  const NetSettings& settings_;
  NetCounters& counters_;
  ReceivedLevels received_;
  // Levels received in this step per console universe, and how many channels they cover.
  std::array<UniverseBuffer, kSceneUniverses> pending_{};
  std::array<std::size_t, kSceneUniverses> pendingChannels_{};
};

}  // namespace tavir
