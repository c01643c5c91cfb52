#pragma once

// The box side of TAVIR-Net: a network box that answers the console's poll with the maker's
// identity (masked with a fresh mask byte each time) and keeps the universes it is sent.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "console/core/network/tavir_net_packets.h"

namespace tavir::sim {

class SimNetBox {
 public:
  struct Universe {
    std::array<std::uint8_t, tavirnet::kDmxChannels> levels{};
    std::uint64_t packets = 0;
    std::uint16_t lastSequence = 0;
  };
  struct Counts {
    std::uint64_t pollsAnswered = 0;
    std::uint64_t dmxPackets = 0;
    std::uint64_t ignored = 0;
  };
  // What the box heard: a poll (answer it), DMX (kept), or nothing it knows.
  struct Taken {
    std::optional<tavirnet::ReplyPacket> reply;
    // Net and SubUni of a DMX packet, for logging.
    std::optional<std::uint16_t> dmxAddress;
  };

  explicit SimNetBox(std::uint32_t maskSeed = 0x5A) : nextMask_(maskSeed) {}

  Taken Take(std::span<const std::uint8_t> datagram);

  // Universes by Art-Net port address: net * 256 + SubUni.
  std::map<std::uint16_t, Universe> Universes() const;
  std::optional<Universe> UniverseAt(std::uint8_t net, std::uint8_t subUni) const;
  Counts counts() const;

 private:
  mutable std::mutex mutex_;
  std::uint32_t nextMask_;
  std::map<std::uint16_t, Universe> universes_;
  Counts counts_;
};

}  // namespace tavir::sim
