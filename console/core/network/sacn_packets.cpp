#include "console/core/network/sacn_packets.h"

#include <algorithm>
#include <cstring>

namespace tavir::sacn {
namespace {

// Multicast groups of sACN: 239.255.0.0/16, the universe in the low 16 bits.
constexpr std::uint32_t kMulticastBase = 0xEFFF0000;
// A UTF-8 continuation byte is 10xxxxxx; a name is never cut in front of one.
constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuationBits = 0x80;

void PutU16(std::span<std::uint8_t> packet, std::size_t at, std::uint16_t value) {
  packet[at] = static_cast<std::uint8_t>(value >> 8);
  packet[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void PutU32(std::span<std::uint8_t> packet, std::size_t at, std::uint32_t value) {
  PutU16(packet, at, static_cast<std::uint16_t>(value >> 16));
  PutU16(packet, at + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

std::uint16_t U16At(std::span<const std::uint8_t> packet, std::size_t at) {
  return static_cast<std::uint16_t>(packet[at] << 8 | packet[at + 1]);
}

std::uint32_t U32At(std::span<const std::uint8_t> packet, std::size_t at) {
  return static_cast<std::uint32_t>(U16At(packet, at)) << 16 | U16At(packet, at + 2);
}

// A PDU runs from `at` to the end of the packet.
void PutPduFlagsAndLength(std::span<std::uint8_t> packet, std::size_t at) {
  const auto length = static_cast<std::uint16_t>(packet.size() - at);
  PutU16(packet, at, static_cast<std::uint16_t>(kPduFlags << 12 | (length & kPduLengthMask)));
}

bool PduFillsPacket(std::span<const std::uint8_t> packet, std::size_t at) {
  const std::uint16_t field = U16At(packet, at);
  return field >> 12 == kPduFlags && (field & kPduLengthMask) == packet.size() - at;
}

// The root layer and the framing layer's flags, vector, CID and source name, shared by all packets
// the console builds.
void PutHeaders(std::span<std::uint8_t> packet, std::uint32_t rootVector, std::uint32_t framingVector,
                const SourceIdentity& source) {
  PutU16(packet, offset::kPreambleSize, kPreambleSize);
  PutU16(packet, offset::kPostambleSize, kPostambleSize);
  std::copy(kAcnPacketId.begin(), kAcnPacketId.end(), packet.begin() + offset::kAcnPacketId);
  PutPduFlagsAndLength(packet, offset::kRootFlagsAndLength);
  PutU32(packet, offset::kRootVector, rootVector);
  std::copy(source.cid.bytes.begin(), source.cid.bytes.end(), packet.begin() + offset::kCid);
  PutPduFlagsAndLength(packet, offset::kFramingFlagsAndLength);
  PutU32(packet, offset::kFramingVector, framingVector);
  const std::string_view name = CutSourceName(source.name);
  std::memcpy(packet.data() + offset::kSourceName, name.data(), name.size());
}

std::string_view NameAt(std::span<const std::uint8_t> packet) {
  const auto* first = reinterpret_cast<const char*>(packet.data() + offset::kSourceName);
  return {first, strnlen(first, kSourceNameSize)};
}

Cid CidAt(std::span<const std::uint8_t> packet) {
  Cid cid;
  std::copy_n(packet.begin() + offset::kCid, cid.bytes.size(), cid.bytes.begin());
  return cid;
}

ParsedPacket ParseData(std::span<const std::uint8_t> packet) {
  if (packet.size() < kDataPacketMinSize) return PacketError::kTooShort;
  DataView view;
  view.priority = packet[offset::kPriority];
  if (view.priority > kHighestPriority) return PacketError::kBadPriority;
  view.universe = U16At(packet, offset::kUniverse);
  if (view.universe < kLowestUniverse || view.universe > kHighestUniverse) return PacketError::kBadUniverse;
  if (!PduFillsPacket(packet, offset::kDmpFlagsAndLength)) return PacketError::kBadDmpPdu;
  if (packet[offset::kDmpVector] != kVectorDmpSetProperty ||
      packet[offset::kDmpAddressAndDataType] != kDmpAddressAndDataType ||
      U16At(packet, offset::kDmpFirstAddress) != kDmpFirstAddress ||
      U16At(packet, offset::kDmpAddressIncrement) != kDmpAddressIncrement) {
    return PacketError::kBadDmpHeader;
  }
  const std::uint16_t count = U16At(packet, offset::kDmpValueCount);
  if (count == 0 || count > kDmpMaxValueCount || offset::kStartCode + count != packet.size()) {
    return PacketError::kBadValueCount;
  }
  view.cid = CidAt(packet);
  view.sourceName = NameAt(packet);
  view.syncAddress = U16At(packet, offset::kSyncAddress);
  view.sequence = packet[offset::kSequence];
  view.options = packet[offset::kOptions];
  view.startCode = packet[offset::kStartCode];
  view.levels = packet.subspan(offset::kLevels);
  return view;
}

ParsedPacket ParseSync(std::span<const std::uint8_t> packet) {
  if (packet.size() < kSyncPacketSize) return PacketError::kTooShort;
  if (packet.size() > kSyncPacketSize) return PacketError::kBadFramingPdu;
  SyncView view;
  view.cid = CidAt(packet);
  view.sequence = packet[offset::kSyncSequence];
  view.syncAddress = U16At(packet, offset::kSyncSyncAddress);
  return view;
}

ParsedPacket ParseDiscovery(std::span<const std::uint8_t> packet) {
  if (packet.size() < kDiscoveryPacketMinSize) return PacketError::kTooShort;
  if (!PduFillsPacket(packet, offset::kDiscoveryFlagsAndLength) ||
      (packet.size() - offset::kDiscoveryUniverses) % 2 != 0) {
    return PacketError::kBadDiscoveryPdu;
  }
  if (U32At(packet, offset::kDiscoveryVector) != kVectorDiscoveryUniverseList) {
    return PacketError::kUnknownDiscoveryVector;
  }
  DiscoveryView view;
  view.page = packet[offset::kDiscoveryPage];
  view.lastPage = packet[offset::kDiscoveryLastPage];
  view.universes = packet.subspan(offset::kDiscoveryUniverses);
  if (view.page > view.lastPage || view.UniverseCount() > kUniversesPerDiscoveryPage) {
    return PacketError::kBadDiscoveryPage;
  }
  view.cid = CidAt(packet);
  view.sourceName = NameAt(packet);
  return view;
}

}  // namespace

std::string_view CutSourceName(std::string_view name) {
  std::size_t length = std::min(name.size(), kSourceNameSize - 1);
  while (length > 0 && length < name.size() &&
         (static_cast<std::uint8_t>(name[length]) & kContinuationMask) == kContinuationBits) {
    --length;
  }
  return name.substr(0, length);
}

std::uint32_t MulticastAddress(std::uint16_t universe) {
  return kMulticastBase | universe;
}

DataPacket BuildDataPacket(const SourceIdentity& source, const DataFields& fields,
                           std::span<const std::uint8_t, kDmxChannels> levels) {
  DataPacket packet{};
  PutHeaders(packet, kVectorRootData, kVectorFramingData, source);
  packet[offset::kPriority] = std::min(source.priority, kHighestPriority);
  PutU16(packet, offset::kSyncAddress, fields.syncAddress);
  packet[offset::kSequence] = fields.sequence;
  packet[offset::kOptions] = static_cast<std::uint8_t>((source.preview ? kOptionPreview : 0) |
                                                       (fields.terminated ? kOptionTerminated : 0) |
                                                       (fields.forceSync ? kOptionForceSync : 0));
  PutU16(packet, offset::kUniverse, fields.universe);
  PutPduFlagsAndLength(packet, offset::kDmpFlagsAndLength);
  packet[offset::kDmpVector] = kVectorDmpSetProperty;
  packet[offset::kDmpAddressAndDataType] = kDmpAddressAndDataType;
  PutU16(packet, offset::kDmpFirstAddress, kDmpFirstAddress);
  PutU16(packet, offset::kDmpAddressIncrement, kDmpAddressIncrement);
  PutU16(packet, offset::kDmpValueCount, kDmpMaxValueCount);
  packet[offset::kStartCode] = kNullStartCode;
  std::copy(levels.begin(), levels.end(), packet.begin() + offset::kLevels);
  return packet;
}

std::vector<std::vector<std::uint8_t>> BuildDiscoveryPackets(const SourceIdentity& source,
                                                             std::vector<std::uint16_t> universes) {
  std::sort(universes.begin(), universes.end());
  universes.erase(std::unique(universes.begin(), universes.end()), universes.end());
  const std::size_t pages = std::max<std::size_t>(
      1, (universes.size() + kUniversesPerDiscoveryPage - 1) / kUniversesPerDiscoveryPage);
  std::vector<std::vector<std::uint8_t>> packets;
  for (std::size_t page = 0; page < pages; ++page) {
    const std::size_t first = page * kUniversesPerDiscoveryPage;
    const std::size_t count = std::min(kUniversesPerDiscoveryPage, universes.size() - first);
    std::vector<std::uint8_t> packet(offset::kDiscoveryUniverses + 2 * count);
    PutHeaders(packet, kVectorRootExtended, kVectorFramingDiscovery, source);
    PutPduFlagsAndLength(packet, offset::kDiscoveryFlagsAndLength);
    PutU32(packet, offset::kDiscoveryVector, kVectorDiscoveryUniverseList);
    packet[offset::kDiscoveryPage] = static_cast<std::uint8_t>(page);
    packet[offset::kDiscoveryLastPage] = static_cast<std::uint8_t>(pages - 1);
    for (std::size_t i = 0; i < count; ++i) {
      PutU16(packet, offset::kDiscoveryUniverses + 2 * i, universes[first + i]);
    }
    packets.push_back(std::move(packet));
  }
  return packets;
}

std::uint16_t DiscoveryView::UniverseAt(std::size_t index) const {
  return U16At(universes, 2 * index);
}

const char* PacketErrorText(PacketError error) {
  switch (error) {
    case PacketError::kTooShort:
      return "too short";
    case PacketError::kNotAcn:
      return "not an ACN packet";
    case PacketError::kBadRootPdu:
      return "bad root flags or length";
    case PacketError::kUnknownRootVector:
      return "unknown root vector";
    case PacketError::kBadFramingPdu:
      return "bad framing flags or length";
    case PacketError::kUnknownFramingVector:
      return "unknown framing vector";
    case PacketError::kBadPriority:
      return "priority above 200";
    case PacketError::kBadUniverse:
      return "universe outside 1-63999";
    case PacketError::kBadDmpPdu:
      return "bad DMP flags or length";
    case PacketError::kBadDmpHeader:
      return "bad DMP header";
    case PacketError::kBadValueCount:
      return "bad value count";
    case PacketError::kBadDiscoveryPdu:
      return "bad discovery flags or length";
    case PacketError::kUnknownDiscoveryVector:
      return "unknown discovery vector";
    case PacketError::kBadDiscoveryPage:
      return "bad discovery page";
  }
  return "unknown error";
}

ParsedPacket ParsePacket(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < offset::kSourceName) return PacketError::kTooShort;
  if (U16At(datagram, offset::kPreambleSize) != kPreambleSize ||
      U16At(datagram, offset::kPostambleSize) != kPostambleSize ||
      !std::equal(kAcnPacketId.begin(), kAcnPacketId.end(), datagram.begin() + offset::kAcnPacketId)) {
    return PacketError::kNotAcn;
  }
  if (!PduFillsPacket(datagram, offset::kRootFlagsAndLength)) return PacketError::kBadRootPdu;
  if (!PduFillsPacket(datagram, offset::kFramingFlagsAndLength)) return PacketError::kBadFramingPdu;
  const std::uint32_t rootVector = U32At(datagram, offset::kRootVector);
  const std::uint32_t framingVector = U32At(datagram, offset::kFramingVector);
  if (rootVector == kVectorRootData) {
    if (framingVector != kVectorFramingData) return PacketError::kUnknownFramingVector;
    return ParseData(datagram);
  }
  if (rootVector == kVectorRootExtended) {
    if (framingVector == kVectorFramingSync) return ParseSync(datagram);
    if (framingVector == kVectorFramingDiscovery) return ParseDiscovery(datagram);
    return PacketError::kUnknownFramingVector;
  }
  return PacketError::kUnknownRootVector;
}

}  // namespace tavir::sacn
