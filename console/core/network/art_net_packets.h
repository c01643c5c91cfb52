#pragma once

// The Art-Net packets the console sends and reads: ArtDmx, ArtPoll and ArtPollReply. Every size
// and protocol number is named here; builders write whole packets, parsers check the size and the
// header before they read a field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavir::artnet {

inline constexpr std::uint16_t kPort = 6454;
// "Art-Net" and a zero byte opens every packet.
inline constexpr std::array<std::uint8_t, 8> kPacketId = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
inline constexpr std::size_t kOpCodeOffset = 8;  // u16, low byte first

inline constexpr std::uint16_t kOpPoll = 0x2000;
inline constexpr std::uint16_t kOpPollReply = 0x2100;
inline constexpr std::uint16_t kOpDmx = 0x5000;
inline constexpr std::uint8_t kProtocolVersion = 14;  // high byte 0 first

// ArtDmx: header, then up to 512 levels.
inline constexpr std::size_t kDmxVersionOffset = 10;
inline constexpr std::size_t kDmxSequenceOffset = 12;
inline constexpr std::size_t kDmxPhysicalOffset = 13;
inline constexpr std::size_t kDmxSubUniOffset = 14;
inline constexpr std::size_t kDmxNetOffset = 15;
inline constexpr std::size_t kDmxLengthOffset = 16;  // u16, high byte first
inline constexpr std::size_t kDmxHeaderSize = 18;
inline constexpr std::size_t kDmxChannels = 512;
inline constexpr std::size_t kDmxPacketSize = kDmxHeaderSize + kDmxChannels;  // 530

// ArtPollReply fields, as the console fills them.
inline constexpr std::size_t kPollReplySize = 239;
inline constexpr std::uint16_t kReplyUdpPort = 0x1936;  // = 6454, low byte first
inline constexpr std::uint16_t kReplyFirmwareVersion = 0x000A;
inline constexpr std::uint16_t kReplyOem = 0x13F5;
inline constexpr std::uint8_t kReplyStatus1 = 0xE0;
inline constexpr std::uint8_t kReplyStatus2 = 0xC0;
inline constexpr std::uint8_t kReplyPortCount = 4;
inline constexpr std::uint8_t kReplyPortType = 0xC0;       // can input and output DMX512
inline constexpr std::uint8_t kReplyGoodPortState = 0x80;  // data is flowing
inline constexpr std::size_t kShortNameSize = 18;
inline constexpr std::size_t kLongNameSize = 64;
inline constexpr std::size_t kNodeReportSize = 64;
inline constexpr char kShortName[] = "TAVIRSoft";
inline constexpr char kLongName[] = "www.tavir-lighting.example:TAVIRSoft";

namespace reply_offset {
inline constexpr std::size_t kIpAddress = 10;
inline constexpr std::size_t kUdpPort = 14;
inline constexpr std::size_t kVersion = 16;
inline constexpr std::size_t kNetSwitch = 18;
inline constexpr std::size_t kSubSwitch = 19;
inline constexpr std::size_t kOem = 20;
inline constexpr std::size_t kUbea = 22;
inline constexpr std::size_t kStatus1 = 23;
inline constexpr std::size_t kEstaMan = 24;
inline constexpr std::size_t kShortName = 26;
inline constexpr std::size_t kLongName = 44;
inline constexpr std::size_t kNodeReport = 108;
inline constexpr std::size_t kNumPorts = 172;
inline constexpr std::size_t kPortTypes = 174;
inline constexpr std::size_t kGoodInput = 178;
inline constexpr std::size_t kGoodOutput = 182;
inline constexpr std::size_t kSwIn = 186;
inline constexpr std::size_t kSwOut = 190;
inline constexpr std::size_t kStyle = 200;
inline constexpr std::size_t kMac = 201;
inline constexpr std::size_t kBindIp = 207;
inline constexpr std::size_t kBindIndex = 211;
inline constexpr std::size_t kStatus2 = 212;
inline constexpr std::size_t kFiller = 213;
}  // namespace reply_offset

// Where a universe goes: Art-Net's 15-bit port address as net, sub-net and universe.
struct PortAddress {
  std::uint8_t net = 0;       // 0-127
  std::uint8_t subNet = 0;    // 0-15
  std::uint8_t universe = 0;  // only the low four bits are sent

  std::uint8_t SubUni() const { return static_cast<std::uint8_t>((subNet & 0x0F) << 4 | (universe & 0x0F)); }
};

using DmxPacket = std::array<std::uint8_t, kDmxPacketSize>;
using PollReplyPacket = std::array<std::uint8_t, kPollReplySize>;

DmxPacket BuildArtDmx(PortAddress address, std::span<const std::uint8_t, kDmxChannels> levels);
// `replyCounter` goes into the node report.
PollReplyPacket BuildArtPollReply(std::uint32_t replyCounter);
// An ArtPoll as a controller sends it (used by tests and tools that poll the console).
std::array<std::uint8_t, 14> BuildArtPoll();

// The OpCode of an Art-Net packet: longer than 8 bytes, opening with the packet id; nothing for
// anything else. A packet too short to hold the OpCode has none.
std::optional<std::uint16_t> OpCodeOf(std::span<const std::uint8_t> packet);

// An ArtDmx as received: where it is addressed and the levels it carries (Length, bounded by the
// bytes that arrived and by 512).
struct DmxView {
  std::uint8_t net = 0;
  std::uint8_t subUni = 0;
  std::uint8_t sequence = 0;
  std::span<const std::uint8_t> levels;
};
std::optional<DmxView> ParseArtDmx(std::span<const std::uint8_t> packet);

// The console universe (0 or 1) an ArtDmx is for: its net and sub-net are the console's and its
// universe is the first console universe or the one after it; nothing otherwise.
std::optional<std::size_t> ConsoleUniverseOf(const DmxView& dmx, PortAddress first);

}  // namespace tavir::artnet
