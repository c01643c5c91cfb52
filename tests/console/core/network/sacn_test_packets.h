#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/core/network/sacn_packets.h"

namespace tavir::sacn {

// A data packet cut or grown to `size` bytes with every length field rewritten to match, as a
// sender of a shorter universe would send it.
inline std::vector<std::uint8_t> ResizedDataPacket(std::vector<std::uint8_t> packet, std::size_t size) {
  packet.resize(size);
  auto put = [&](std::size_t at, std::size_t value) {
    packet.at(at) = static_cast<std::uint8_t>(value >> 8);
    packet.at(at + 1) = static_cast<std::uint8_t>(value & 0xFF);
  };
  put(offset::kRootFlagsAndLength, 0x7000 | (size - offset::kRootFlagsAndLength));
  put(offset::kFramingFlagsAndLength, 0x7000 | (size - offset::kFramingFlagsAndLength));
  put(offset::kDmpFlagsAndLength, 0x7000 | (size - offset::kDmpFlagsAndLength));
  put(offset::kDmpValueCount, size - offset::kStartCode);
  return packet;
}

}  // namespace tavir::sacn
