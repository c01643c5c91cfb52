#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavir {

// Boxes leave the factory paired with this password; reading it back is reported as the factory one.
inline constexpr std::string_view kFactoryPairingPassword = "3857190463";

using PairingPassword = std::array<std::uint8_t, 5>;

// The radio parameters of a wireless box, each as the dialog's combo index or flag.
struct WirelessSettings {
  std::uint8_t radioOn = 1;
  std::uint8_t manualChannel = 0;  // 1 = manual channel, 0 = automatic frequency hopping
  std::uint8_t deviceId = 0;       // 0-16
  std::uint8_t channel = 50;       // 0-125 for channels 1-126
  std::uint8_t rate = 1;           // 0 = 250K, 1 = 1M, 2 = 2M
  std::uint8_t power = 3;          // 0 小 ... 3 最大
  PairingPassword password{};

  bool operator==(const WirelessSettings&) const = default;
};

inline constexpr int kHighestDeviceId = 16;
inline constexpr int kHighestChannel = 125;
inline constexpr int kHighestRate = 2;
inline constexpr int kHighestPower = 3;

// The box's answer to a wireless query (hard command 112 fetches it).
struct WirelessReading {
  WirelessSettings settings;
  bool radioWorking = false;
};

inline constexpr std::size_t kWirelessReplyBytes = 14;

// The 14-byte reply: on, unused, channel mode, id, channel, rate, power, radio status, five password
// bytes, 8-bit sum of bytes 0-12. Nothing when it is short or its sum is wrong. A field outside its
// range is kept as the box sent it: the operator sees what the box holds.
std::optional<WirelessReading> ParseWirelessReply(std::span<const std::uint8_t> reply);

// Ten password digits as five values, one per pair of digits in order; a pair that is not a number,
// or is missing, gives 0.
PairingPassword PasswordBytes(std::string_view text);
// The five values written as decimal numbers one after another ("5" for 05, so pairs below 10
// read back shorter).
std::string PasswordText(const PairingPassword& password);

// The all-parameters block of hard command 106: the fields in order, reserved 0, the password, then
// the 8-bit sum of those 12 bytes.
std::array<std::uint8_t, 13> AllParametersBlock(const WirelessSettings& settings);

}  // namespace tavir
