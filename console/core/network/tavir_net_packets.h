#pragma once

// TAVIR-Net, the maker's UDP protocol for its network boxes: the console's poll, the box's identity
// reply and the DMX packet. Builders for both sides (the simulated box uses the box's side);
// parsers check the size and the header before they read a field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavir::tavirnet {

inline constexpr std::uint16_t kPort = 6858;
inline constexpr std::array<std::uint8_t, 8> kPacketId = {'T', 'A', 'V', 'I', 'R', 'N', 'e', 't'};
// Bytes 8-9 of the console's packets; a reply must carry 0 in byte 9.
inline constexpr std::uint8_t kProtocolByte = 11;
inline constexpr std::size_t kProtocolOffset = 8;
inline constexpr std::size_t kZeroByteOffset = 9;
inline constexpr std::size_t kKindOffset = 10;
inline constexpr std::uint8_t kKindPoll = 0x30;
inline constexpr std::uint8_t kKindReply = 0x31;
inline constexpr std::uint8_t kKindDmx = 0x40;
inline constexpr std::size_t kCounterOffset = 11;  // u16, low byte first (poll and DMX)

inline constexpr std::size_t kPollSize = 13;

// Reply: a mask byte, then the maker's identity number as 11 ASCII digits, each XOR the mask.
inline constexpr std::size_t kReplyMaskOffset = 13;
inline constexpr std::size_t kReplyIdentityOffset = 14;
inline constexpr std::size_t kIdentitySize = 11;
inline constexpr std::size_t kReplySize = kReplyIdentityOffset + kIdentitySize;  // 25

// DMX packet.
inline constexpr std::size_t kDmxMarkerOffset = 13;
inline constexpr std::uint8_t kDmxMarker = 1;
inline constexpr std::size_t kDmxSubUniOffset = 15;
inline constexpr std::size_t kDmxNetOffset = 16;
inline constexpr std::size_t kDmxHeaderSize = 17;
inline constexpr std::size_t kDmxChannels = 512;
inline constexpr std::size_t kDmxPacketSize = kDmxHeaderSize + kDmxChannels;  // 529

using PollPacket = std::array<std::uint8_t, kPollSize>;
using ReplyPacket = std::array<std::uint8_t, kReplySize>;
using DmxPacket = std::array<std::uint8_t, kDmxPacketSize>;

// The maker's identity number as the ASCII digits a reply carries.
std::array<std::uint8_t, kIdentitySize> IdentityDigits();

PollPacket BuildPoll(std::uint16_t pollCounter);
ReplyPacket BuildReply(std::uint8_t mask);
DmxPacket BuildDmx(std::uint16_t sequence, std::uint8_t subUni, std::uint8_t net,
                   std::span<const std::uint8_t, kDmxChannels> levels);

// True for a box's reply that carries the maker's identity.
bool IsIdentityReply(std::span<const std::uint8_t> packet);
// The poll counter of a console's poll.
std::optional<std::uint16_t> ParsePoll(std::span<const std::uint8_t> packet);

struct DmxView {
  std::uint16_t sequence = 0;
  std::uint8_t subUni = 0;
  std::uint8_t net = 0;
  std::span<const std::uint8_t, kDmxChannels> levels;
};
std::optional<DmxView> ParseDmx(std::span<const std::uint8_t> packet);

}  // namespace tavir::tavirnet
