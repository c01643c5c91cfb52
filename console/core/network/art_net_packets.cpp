#include "console/core/network/art_net_packets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavir::artnet {
namespace {

template <std::size_t N>
void PutId(std::array<std::uint8_t, N>& packet, std::uint16_t opCode) {
  std::copy(kPacketId.begin(), kPacketId.end(), packet.begin());
  packet[kOpCodeOffset] = static_cast<std::uint8_t>(opCode & 0xFF);
  packet[kOpCodeOffset + 1] = static_cast<std::uint8_t>(opCode >> 8);
}

// Copies a text into a zero-filled field, leaving at least one zero at its end.
void PutText(std::span<std::uint8_t> field, const char* text) {
  const std::size_t n = std::min(std::strlen(text), field.size() - 1);
  std::memcpy(field.data(), text, n);
}

}  // namespace

DmxPacket BuildArtDmx(PortAddress address, std::span<const std::uint8_t, kDmxChannels> levels) {
  DmxPacket packet{};
  PutId(packet, kOpDmx);
  packet[kDmxVersionOffset + 1] = kProtocolVersion;
  packet[kDmxSubUniOffset] = address.SubUni();
  packet[kDmxNetOffset] = address.net;
  packet[kDmxLengthOffset] = static_cast<std::uint8_t>(kDmxChannels >> 8);
  packet[kDmxLengthOffset + 1] = static_cast<std::uint8_t>(kDmxChannels & 0xFF);
  std::copy(levels.begin(), levels.end(), packet.begin() + kDmxHeaderSize);
  return packet;
}

PollReplyPacket BuildArtPollReply(std::uint32_t replyCounter) {
  using namespace reply_offset;
  PollReplyPacket packet{};
  PutId(packet, kOpPollReply);
  packet[kUdpPort] = static_cast<std::uint8_t>(kReplyUdpPort & 0xFF);
  packet[kUdpPort + 1] = static_cast<std::uint8_t>(kReplyUdpPort >> 8);
  packet[kVersion] = static_cast<std::uint8_t>(kReplyFirmwareVersion >> 8);
  packet[kVersion + 1] = static_cast<std::uint8_t>(kReplyFirmwareVersion & 0xFF);
  packet[kOem] = static_cast<std::uint8_t>(kReplyOem >> 8);
  packet[kOem + 1] = static_cast<std::uint8_t>(kReplyOem & 0xFF);
  packet[kStatus1] = kReplyStatus1;
  const std::span<std::uint8_t> all(packet);
  PutText(all.subspan(reply_offset::kShortName, kShortNameSize), artnet::kShortName);
  PutText(all.subspan(reply_offset::kLongName, kLongNameSize), artnet::kLongName);
  char report[kNodeReportSize + 16];
  std::snprintf(report, sizeof report, "#%04d [%05u] %s Ready", 1, static_cast<unsigned>(replyCounter),
                artnet::kShortName);
  PutText(all.subspan(kNodeReport, kNodeReportSize), report);
  packet[kNumPorts + 1] = kReplyPortCount;
  for (std::uint8_t port = 0; port < kReplyPortCount; ++port) {
    packet[kPortTypes + port] = kReplyPortType;
    packet[kGoodInput + port] = kReplyGoodPortState;
    packet[kGoodOutput + port] = kReplyGoodPortState;
    packet[kSwIn + port] = port;
    packet[kSwOut + port] = port;
  }
  packet[kStatus2] = kReplyStatus2;
  return packet;
}

std::array<std::uint8_t, 14> BuildArtPoll() {
  std::array<std::uint8_t, 14> packet{};
  PutId(packet, kOpPoll);
  packet[kDmxVersionOffset + 1] = kProtocolVersion;
  return packet;
}

std::optional<std::uint16_t> OpCodeOf(std::span<const std::uint8_t> packet) {
  if (packet.size() < kOpCodeOffset + 2) return std::nullopt;
  if (!std::equal(kPacketId.begin(), kPacketId.end(), packet.begin())) return std::nullopt;
  return static_cast<std::uint16_t>(packet[kOpCodeOffset] | packet[kOpCodeOffset + 1] << 8);
}

std::optional<DmxView> ParseArtDmx(std::span<const std::uint8_t> packet) {
  if (packet.size() < kDmxHeaderSize || OpCodeOf(packet) != kOpDmx) return std::nullopt;
  const std::size_t claimed =
      static_cast<std::size_t>(packet[kDmxLengthOffset]) << 8 | packet[kDmxLengthOffset + 1];
  const std::size_t count = std::min({claimed, packet.size() - kDmxHeaderSize, kDmxChannels});
  DmxView view;
  view.net = packet[kDmxNetOffset];
  view.subUni = packet[kDmxSubUniOffset];
  view.sequence = packet[kDmxSequenceOffset];
  view.levels = packet.subspan(kDmxHeaderSize, count);
  return view;
}

std::optional<std::size_t> ConsoleUniverseOf(const DmxView& dmx, PortAddress first) {
  if (dmx.net != first.net || (dmx.subUni >> 4) != first.subNet) return std::nullopt;
  const int universe = dmx.subUni & 0x0F;
  // The second universe after 15 would be 16, which no packet carries: universe 15 takes only 15.
  if (universe != first.universe && universe != first.universe + 1) return std::nullopt;
  return static_cast<std::size_t>(universe - first.universe);
}

}  // namespace tavir::artnet
