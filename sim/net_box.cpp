/*
 * Handles each datagram under one mutex: a poll gets a reply with a new mask byte, DMX overwrites
 * the addressed universe's levels, and anything else is only counted. The getters return copies
 * taken under the same lock.
 */
#include "sim/net_box.h"

#include <algorithm>

namespace tavir::sim {

SimNetBox::Taken SimNetBox::Take(std::span<const std::uint8_t> datagram) {
  std::lock_guard lock(mutex_);
  Taken taken;
  if (tavirnet::ParsePoll(datagram)) {
    // A different mask for each reply, as a real box varies it.
    nextMask_ = nextMask_ * 1103515245u + 12345u;
    taken.reply = tavirnet::BuildReply(static_cast<std::uint8_t>(nextMask_ >> 16));
    ++counts_.pollsAnswered;
  } else if (const auto dmx = tavirnet::ParseDmx(datagram)) {
    // Net is the high byte: net 1 with SubUni 0x23 gives 0x0123, i.e. 291.
    const auto address = static_cast<std::uint16_t>(dmx->net << 8 | dmx->subUni);
    // The first packet for an address creates its universe with all levels at zero.
    Universe& universe = universes_[address];
    std::copy(dmx->levels.begin(), dmx->levels.end(), universe.levels.begin());
    universe.lastSequence = dmx->sequence;
    ++universe.packets;
    ++counts_.dmxPackets;
    taken.dmxAddress = address;
  } else {
    ++counts_.ignored;
  }
  return taken;
}

std::map<std::uint16_t, SimNetBox::Universe> SimNetBox::Universes() const {
  std::lock_guard lock(mutex_);
  return universes_;
}

std::optional<SimNetBox::Universe> SimNetBox::UniverseAt(std::uint8_t net, std::uint8_t subUni) const {
  std::lock_guard lock(mutex_);
  const auto found = universes_.find(static_cast<std::uint16_t>(net << 8 | subUni));
  if (found == universes_.end()) return std::nullopt;
  return found->second;
}

SimNetBox::Counts SimNetBox::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace tavir::sim
