#include "console/core/network/tavir_net_packets.h"

#include <algorithm>

#include "common/maker_identity.h"

namespace tavir::tavirnet {
namespace {

static_assert(kMakerIdentityDigits.size() == kIdentitySize);

template <std::size_t N>
void PutHeader(std::array<std::uint8_t, N>& packet, std::uint8_t kind) {
  std::copy(kPacketId.begin(), kPacketId.end(), packet.begin());
  packet[kProtocolOffset] = kProtocolByte;
  packet[kKindOffset] = kind;
}

template <std::size_t N>
void PutCounter(std::array<std::uint8_t, N>& packet, std::uint16_t counter) {
  packet[kCounterOffset] = static_cast<std::uint8_t>(counter & 0xFF);
  packet[kCounterOffset + 1] = static_cast<std::uint8_t>(counter >> 8);
}

bool HasHeader(std::span<const std::uint8_t> packet, std::size_t minimumSize, std::uint8_t kind) {
  return packet.size() >= minimumSize && std::equal(kPacketId.begin(), kPacketId.end(), packet.begin()) &&
         packet[kZeroByteOffset] == 0 && packet[kKindOffset] == kind;
}

std::uint16_t CounterOf(std::span<const std::uint8_t> packet) {
  return static_cast<std::uint16_t>(packet[kCounterOffset] | packet[kCounterOffset + 1] << 8);
}

}  // namespace

std::array<std::uint8_t, kIdentitySize> IdentityDigits() {
  std::array<std::uint8_t, kIdentitySize> digits{};
  std::transform(kMakerIdentityDigits.begin(), kMakerIdentityDigits.end(), digits.begin(),
                 [](std::uint8_t digit) { return static_cast<std::uint8_t>('0' + digit); });
  return digits;
}

PollPacket BuildPoll(std::uint16_t pollCounter) {
  PollPacket packet{};
  PutHeader(packet, kKindPoll);
  PutCounter(packet, pollCounter);
  return packet;
}

ReplyPacket BuildReply(std::uint8_t mask) {
  ReplyPacket packet{};
  PutHeader(packet, kKindReply);
  packet[kReplyMaskOffset] = mask;
  const auto digits = IdentityDigits();
  for (std::size_t i = 0; i < kIdentitySize; ++i) {
    packet[kReplyIdentityOffset + i] = static_cast<std::uint8_t>(digits[i] ^ mask);
  }
  return packet;
}

DmxPacket BuildDmx(std::uint16_t sequence, std::uint8_t subUni, std::uint8_t net,
                   std::span<const std::uint8_t, kDmxChannels> levels) {
  DmxPacket packet{};
  PutHeader(packet, kKindDmx);
  PutCounter(packet, sequence);
  packet[kDmxMarkerOffset] = kDmxMarker;
  packet[kDmxSubUniOffset] = subUni;
  packet[kDmxNetOffset] = net;
  std::copy(levels.begin(), levels.end(), packet.begin() + kDmxHeaderSize);
  return packet;
}

bool IsIdentityReply(std::span<const std::uint8_t> packet) {
  if (!HasHeader(packet, kReplySize, kKindReply)) return false;
  const std::uint8_t mask = packet[kReplyMaskOffset];
  const auto digits = IdentityDigits();
  for (std::size_t i = 0; i < kIdentitySize; ++i) {
    if ((packet[kReplyIdentityOffset + i] ^ mask) != digits[i]) return false;
  }
  return true;
}

std::optional<std::uint16_t> ParsePoll(std::span<const std::uint8_t> packet) {
  if (!HasHeader(packet, kPollSize, kKindPoll)) return std::nullopt;
  return CounterOf(packet);
}

std::optional<DmxView> ParseDmx(std::span<const std::uint8_t> packet) {
  if (!HasHeader(packet, kDmxPacketSize, kKindDmx)) return std::nullopt;
  return DmxView{CounterOf(packet), packet[kDmxSubUniOffset], packet[kDmxNetOffset],
                 packet.subspan(kDmxHeaderSize).first<kDmxChannels>()};
}

}  // namespace tavir::tavirnet
