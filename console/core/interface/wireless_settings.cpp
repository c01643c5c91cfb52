#include "console/core/interface/wireless_settings.h"

#include <algorithm>
#include <numeric>

namespace tavir {
namespace {

constexpr std::uint8_t kHighestPair = 99;

std::uint8_t Sum8(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF);
}

int PairValue(std::string_view pair) {
  int value = 0;
  for (char c : pair) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<WirelessReading> ParseWirelessReply(std::span<const std::uint8_t> reply) {
  if (reply.size() < kWirelessReplyBytes) return std::nullopt;
  if (Sum8(reply.first(13)) != reply[13]) return std::nullopt;
  WirelessReading reading;
  WirelessSettings& s = reading.settings;
  s.radioOn = reply[0];
  s.manualChannel = reply[2];
  s.deviceId = reply[3];
  s.channel = reply[4];
  s.rate = reply[5];
  s.power = reply[6];
  std::copy_n(reply.begin() + 8, s.password.size(), s.password.begin());
  reading.radioWorking = reply[7] == 1;
  return reading;
}

PairingPassword PasswordBytes(std::string_view text) {
  PairingPassword password{};
  for (std::size_t i = 0; i < password.size(); ++i) {
    const std::size_t at = 2 * i;
    if (at >= text.size()) break;
    password[i] = static_cast<std::uint8_t>(std::min<int>(PairValue(text.substr(at, 2)), kHighestPair));
  }
  return password;
}

std::string PasswordText(const PairingPassword& password) {
  std::string text;
  for (std::uint8_t value : password) text += std::to_string(value);
  return text;
}

std::array<std::uint8_t, 13> AllParametersBlock(const WirelessSettings& s) {
  std::array<std::uint8_t, 13> block{s.radioOn, 0, s.manualChannel, s.deviceId, s.channel, s.rate, s.power};
  std::copy(s.password.begin(), s.password.end(), block.begin() + 7);
  block[12] = Sum8(std::span(block).first(12));
  return block;
}

}  // namespace tavir
