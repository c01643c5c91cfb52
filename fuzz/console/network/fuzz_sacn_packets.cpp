// Every datagram that reaches the sACN port goes through the parser and then the receiver that
// keeps sources and merges them; neither may read outside the datagram, hand out more than it
// holds, or keep more sources than its bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/network/sacn_receiver.h"

using namespace tavir;

namespace {

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  const sacn::ParsedPacket parsed = sacn::ParsePacket(datagram);
  if (const auto* dmx = std::get_if<sacn::DataView>(&parsed)) {
    if (dmx->levels.size() > sacn::kDmxChannels || !Inside(dmx->levels, datagram)) std::abort();
    if (dmx->universe < sacn::kLowestUniverse || dmx->universe > sacn::kHighestUniverse) std::abort();
    if (dmx->priority > sacn::kHighestPriority || dmx->sourceName.size() > sacn::kSourceNameSize)
      std::abort();
  } else if (const auto* page = std::get_if<sacn::DiscoveryView>(&parsed)) {
    if (page->UniverseCount() > sacn::kUniversesPerDiscoveryPage || !Inside(page->universes, datagram)) {
      std::abort();
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < page->UniverseCount(); ++i) sum += page->UniverseAt(i);
    (void)sum;
  }
  // The universe the datagram names, and the one after it, are watched, so data reaches the merge.
  const auto universe = static_cast<std::uint16_t>(size >= 115 ? data[113] << 8 | data[114] : 1);
  SacnReceiver receiver({universe, static_cast<std::uint16_t>(universe + 1)}, (size & 1) != 0);
  for (std::uint64_t now = 0; now < 3; ++now) (void)receiver.Take(datagram, 0x7F000001, now * 1000);
  if (receiver.Sources(3000).size() > 2 * kSacnMaxSourcesPerUniverse) std::abort();
  (void)receiver.Levels(0);
  (void)receiver.Expire(6000);
  if (receiver.Levels(0) || receiver.Levels(1)) std::abort();  // every source has timed out
  return 0;
}
