// Every datagram the network engine can receive goes through the Art-Net and TAVIR-Net parsers and
// the console's ArtDmx filter; none may read outside the datagram or accept more than it holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/network/art_net_packets.h"
#include "console/core/network/tavir_net_packets.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packet(data, size);
  if (const auto opCode = artnet::OpCodeOf(packet); opCode == artnet::kOpDmx) {
    const auto dmx = artnet::ParseArtDmx(packet);
    // A header too short for an ArtDmx is refused; one that parses hands out only what arrived.
    if (!dmx) return 0;
    if (dmx->levels.size() > artnet::kDmxChannels || dmx->levels.size() + artnet::kDmxHeaderSize > size) {
      std::abort();
    }
    unsigned sum = 0;
    for (std::uint8_t level : dmx->levels) sum += level;  // touches every byte handed out
    // The first console universe comes from the packet itself so the filter sees both answers.
    const artnet::PortAddress first{dmx->net, static_cast<std::uint8_t>(dmx->subUni >> 4),
                                    static_cast<std::uint8_t>(size % 16)};
    const auto target = artnet::ConsoleUniverseOf(*dmx, first);
    if (target && *target > 1) std::abort();
    (void)sum;
  }
  (void)tavirnet::IsIdentityReply(packet);
  (void)tavirnet::ParsePoll(packet);
  if (const auto dmx = tavirnet::ParseDmx(packet); dmx && size < tavirnet::kDmxPacketSize) std::abort();
  return 0;
}
