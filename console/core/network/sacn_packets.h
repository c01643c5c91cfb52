#pragma once

// The sACN (E1.31) packets the console sends and reads: data packets, universe discovery packets,
// and synchronisation packets (recognised only, so they are not counted as damaged). Every offset,
// size and protocol number is named here; builders write whole packets, the parser checks every
// size, flags-and-length field and vector before it reads the field behind it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "console/core/network/sacn_cid.h"

namespace tavir::sacn {

inline constexpr std::uint16_t kPort = 5568;  // the ACN port, for multicast and unicast alike

// Universes: data goes to 1-63999; 64214 is reserved for universe discovery.
inline constexpr std::uint16_t kLowestUniverse = 1;
inline constexpr std::uint16_t kHighestUniverse = 63999;
inline constexpr std::uint16_t kDiscoveryUniverse = 64214;

// Priorities: 0-200, a source that does not care sends 100.
inline constexpr std::uint8_t kHighestPriority = 200;
inline constexpr std::uint8_t kDefaultPriority = 100;

inline constexpr std::size_t kDmxChannels = 512;
inline constexpr std::uint8_t kNullStartCode = 0;  // levels; other start codes carry something else

// Root layer, the same in every packet.
inline constexpr std::uint16_t kPreambleSize = 0x0010;  // bytes before the root PDU
inline constexpr std::uint16_t kPostambleSize = 0x0000;
// "ASC-E1.17" and three zero bytes names the ACN packet format.
inline constexpr std::array<std::uint8_t, 12> kAcnPacketId = {'A', 'S', 'C', '-', 'E', '1',
                                                              '.', '1', '7', 0,   0,   0};
inline constexpr std::uint32_t kVectorRootData = 0x00000004;      // VECTOR_ROOT_E131_DATA
inline constexpr std::uint32_t kVectorRootExtended = 0x00000008;  // VECTOR_ROOT_E131_EXTENDED

// Every PDU opens with 4 bits of flags (vector, header and data present, length not extended) and
// 12 bits of length, counted from the flags to the end of the packet.
inline constexpr std::uint8_t kPduFlags = 0x7;
inline constexpr std::uint16_t kPduLengthMask = 0x0FFF;

// Framing layer vectors: data under the data root vector, the others under the extended one.
inline constexpr std::uint32_t kVectorFramingData = 0x00000002;       // VECTOR_E131_DATA_PACKET
inline constexpr std::uint32_t kVectorFramingSync = 0x00000001;       // VECTOR_E131_EXTENDED_SYNCHRONIZATION
inline constexpr std::uint32_t kVectorFramingDiscovery = 0x00000002;  // VECTOR_E131_EXTENDED_DISCOVERY

// Framing options bits.
inline constexpr std::uint8_t kOptionPreview = 0x80;     // for visualisers, not for live output
inline constexpr std::uint8_t kOptionTerminated = 0x40;  // the source ends this universe's stream
inline constexpr std::uint8_t kOptionForceSync = 0x20;   // keep the levels even without sync packets

// DMP layer: a "set property" message with one-byte values at addresses 0, 1, 2 ...
inline constexpr std::uint8_t kVectorDmpSetProperty = 0x02;
inline constexpr std::uint8_t kDmpAddressAndDataType = 0xA1;  // relative addresses, 2-byte fields, array
inline constexpr std::uint16_t kDmpFirstAddress = 0x0000;
inline constexpr std::uint16_t kDmpAddressIncrement = 0x0001;
inline constexpr std::uint16_t kDmpMaxValueCount = 1 + kDmxChannels;  // start code and levels

// Universe discovery layer: a page of sorted universes, sent every 10 s.
inline constexpr std::uint32_t kVectorDiscoveryUniverseList = 0x00000001;
inline constexpr std::size_t kUniversesPerDiscoveryPage = 512;
inline constexpr std::uint32_t kDiscoveryIntervalMs = 10000;

// Source names are UTF-8, zero-terminated inside their 64 bytes.
inline constexpr std::size_t kSourceNameSize = 64;

// Offsets, from the first byte of the packet.
namespace offset {
inline constexpr std::size_t kPreambleSize = 0;
inline constexpr std::size_t kPostambleSize = 2;
inline constexpr std::size_t kAcnPacketId = 4;
inline constexpr std::size_t kRootFlagsAndLength = 16;
inline constexpr std::size_t kRootVector = 18;
inline constexpr std::size_t kCid = 22;
inline constexpr std::size_t kFramingFlagsAndLength = 38;
inline constexpr std::size_t kFramingVector = 40;
// Data packet framing layer.
inline constexpr std::size_t kSourceName = 44;
inline constexpr std::size_t kPriority = 108;
inline constexpr std::size_t kSyncAddress = 109;
inline constexpr std::size_t kSequence = 111;
inline constexpr std::size_t kOptions = 112;
inline constexpr std::size_t kUniverse = 113;
// Data packet DMP layer.
inline constexpr std::size_t kDmpFlagsAndLength = 115;
inline constexpr std::size_t kDmpVector = 117;
inline constexpr std::size_t kDmpAddressAndDataType = 118;
inline constexpr std::size_t kDmpFirstAddress = 119;
inline constexpr std::size_t kDmpAddressIncrement = 121;
inline constexpr std::size_t kDmpValueCount = 123;
inline constexpr std::size_t kStartCode = 125;
inline constexpr std::size_t kLevels = 126;
// Synchronisation packet framing layer.
inline constexpr std::size_t kSyncSequence = 44;
inline constexpr std::size_t kSyncSyncAddress = 45;
// Universe discovery packet: framing reserved bytes, then the discovery layer.
inline constexpr std::size_t kDiscoveryReserved = 108;
inline constexpr std::size_t kDiscoveryFlagsAndLength = 112;
inline constexpr std::size_t kDiscoveryVector = 114;
inline constexpr std::size_t kDiscoveryPage = 118;
inline constexpr std::size_t kDiscoveryLastPage = 119;
inline constexpr std::size_t kDiscoveryUniverses = 120;
}  // namespace offset

inline constexpr std::size_t kRootLayerSize = offset::kFramingFlagsAndLength;   // 38
inline constexpr std::size_t kDataPacketSize = offset::kLevels + kDmxChannels;  // 638
inline constexpr std::size_t kDataPacketMinSize = offset::kLevels;              // start code, no levels
inline constexpr std::size_t kSyncPacketSize = 49;
inline constexpr std::size_t kDiscoveryPacketMinSize = offset::kDiscoveryUniverses;  // 120, an empty page
inline constexpr std::size_t kDiscoveryPacketMaxSize =
    offset::kDiscoveryUniverses + 2 * kUniversesPerDiscoveryPage;  // 1144

// A source name cut to the 63 bytes a packet holds, never inside a UTF-8 character.
std::string_view CutSourceName(std::string_view name);

// The multicast group of a universe, 239.255.hi.lo, in host order.
std::uint32_t MulticastAddress(std::uint16_t universe);

// Who sends and how, the same in every packet of a source.
struct SourceIdentity {
  Cid cid;
  std::string_view name;  // cut to 63 bytes at a character boundary when sent
  std::uint8_t priority = kDefaultPriority;
  bool preview = false;
};

// One data packet's own fields.
struct DataFields {
  std::uint16_t universe = kLowestUniverse;
  std::uint8_t sequence = 0;
  std::uint16_t syncAddress = 0;  // 0: not synchronised
  bool terminated = false;
  bool forceSync = false;
};

using DataPacket = std::array<std::uint8_t, kDataPacketSize>;

DataPacket BuildDataPacket(const SourceIdentity& source, const DataFields& fields,
                           std::span<const std::uint8_t, kDmxChannels> levels);

// Universe discovery: the sorted universes split into pages of 512, each page one packet. No
// universes still gives one empty page, so receivers see the source.
std::vector<std::vector<std::uint8_t>> BuildDiscoveryPackets(const SourceIdentity& source,
                                                             std::vector<std::uint16_t> universes);

// A data packet as received. `levels` are the slots after the start code that arrived (0-512).
struct DataView {
  Cid cid;
  std::string_view sourceName;  // up to its first zero byte
  std::uint8_t priority = 0;
  std::uint16_t syncAddress = 0;
  std::uint8_t sequence = 0;
  std::uint8_t options = 0;
  std::uint16_t universe = 0;
  std::uint8_t startCode = 0;
  std::span<const std::uint8_t> levels;

  bool preview() const { return (options & kOptionPreview) != 0; }
  bool terminated() const { return (options & kOptionTerminated) != 0; }
};

struct SyncView {
  Cid cid;
  std::uint8_t sequence = 0;
  std::uint16_t syncAddress = 0;
};

struct DiscoveryView {
  Cid cid;
  std::string_view sourceName;
  std::uint8_t page = 0;
  std::uint8_t lastPage = 0;
  std::span<const std::uint8_t> universes;  // big-endian pairs, see UniverseAt

  std::size_t UniverseCount() const { return universes.size() / 2; }
  std::uint16_t UniverseAt(std::size_t index) const;
};

// Why a datagram is not a packet the console reads.
enum class PacketError {
  kTooShort,           // shorter than the layers its vectors announce
  kNotAcn,             // preamble, postamble or packet identifier differ
  kBadRootPdu,         // root flags or length do not match the datagram
  kUnknownRootVector,  // an ACN protocol other than E1.31
  kBadFramingPdu,      // framing flags or length do not match
  kUnknownFramingVector,
  kBadPriority,      // above 200
  kBadUniverse,      // outside 1-63999
  kBadDmpPdu,        // DMP flags or length do not match the value count
  kBadDmpHeader,     // vector, address type, first address or increment differ
  kBadValueCount,    // no start code or more than 513 values
  kBadDiscoveryPdu,  // discovery flags or length do not match, or an odd universe list
  kUnknownDiscoveryVector,
  kBadDiscoveryPage,  // page after the last page, or more than 512 universes
};

const char* PacketErrorText(PacketError error);

// Whatever a datagram turned out to be; views point into the datagram.
using ParsedPacket = std::variant<DataView, SyncView, DiscoveryView, PacketError>;

ParsedPacket ParsePacket(std::span<const std::uint8_t> datagram);

}  // namespace tavir::sacn
