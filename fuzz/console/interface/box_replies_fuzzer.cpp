// The clock and wireless replies the console reads from a box: any bytes, any length.

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/core/interface/clock_reply.h"
#include "console/core/interface/wireless_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto clock = tavir::ParseClockReply(bytes)) {
    if (clock->weekday < 0 || clock->weekday > 6) __builtin_trap();
  }
  if (const auto wireless = tavir::ParseWirelessReply(bytes)) {
    const auto& s = wireless->settings;
    if (s.deviceId > tavir::kHighestDeviceId || s.channel > tavir::kHighestChannel ||
        s.rate > tavir::kHighestRate || s.power > tavir::kHighestPower) {
      __builtin_trap();
    }
    (void)tavir::PasswordText(s.password);
  }
  (void)tavir::PasswordBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
