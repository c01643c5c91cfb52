#include "console/core/network/sacn_cid.h"

#include <algorithm>
#include <random>

namespace tavir::sacn {
namespace {

constexpr std::size_t kTextSize = 36;
constexpr std::array<std::size_t, 4> kDashPositions = {8, 13, 18, 23};
constexpr char kHexDigits[] = "0123456789abcdef";
// Byte 6 holds the version in its high half, byte 8 the variant in its two high bits.
constexpr std::size_t kVersionByte = 6;
constexpr std::uint8_t kVersion4 = 0x40;
constexpr std::size_t kVariantByte = 8;
constexpr std::uint8_t kVariantRfc4122 = 0x80;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDashPosition(std::size_t position) {
  return std::find(kDashPositions.begin(), kDashPositions.end(), position) != kDashPositions.end();
}

}  // namespace

Cid NewRandomCid() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  Cid cid;
  for (std::uint8_t& b : cid.bytes) b = static_cast<std::uint8_t>(byte(device));
  cid.bytes[kVersionByte] = static_cast<std::uint8_t>((cid.bytes[kVersionByte] & 0x0F) | kVersion4);
  cid.bytes[kVariantByte] = static_cast<std::uint8_t>((cid.bytes[kVariantByte] & 0x3F) | kVariantRfc4122);
  return cid;
}

std::string CidText(const Cid& cid) {
  std::string text;
  text.reserve(kTextSize);
  for (std::size_t i = 0; i < cid.bytes.size(); ++i) {
    if (IsDashPosition(text.size())) text += '-';
    text += kHexDigits[cid.bytes[i] >> 4];
    text += kHexDigits[cid.bytes[i] & 0x0F];
  }
  return text;
}

std::optional<Cid> ParseCid(std::string_view text) {
  if (text.size() != kTextSize) return std::nullopt;
  Cid cid;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = HexValue(text[i]);
    if (value < 0) return std::nullopt;
    std::uint8_t& b = cid.bytes[nibble / 2];
    b = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : b | value);
    ++nibble;
  }
  if (cid == Cid{}) return std::nullopt;
  return cid;
}

}  // namespace tavir::sacn
