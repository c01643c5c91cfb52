// The clock and wireless replies the console reads from a box: any bytes, any length. The same bytes
// also go through the two texts the box dialogs read from the operator: the password and the clock
// correction.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/core/interface/clock_reply.h"
#include "console/core/interface/device_clock.h"
#include "console/core/interface/wireless_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto clock = tavir::ParseClockReply(bytes)) {
    if (clock->weekday < 0 || clock->weekday > 6) __builtin_trap();
  }
  if (const auto wireless = tavir::ParseWirelessReply(bytes)) {
    // A reply with a good sum is taken as it stands, values outside their lists included: the
    // dialog shows them rather than dropping the reply.
    const auto& s = wireless->settings;
    if (s.radioOn != bytes[0] || s.manualChannel != bytes[2] || s.deviceId != bytes[3] || s.channel != bytes[4] ||
        s.rate != bytes[5] || s.power != bytes[6]) {
      __builtin_trap();
    }
    (void)tavir::PasswordText(s.password);
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)tavir::PasswordBytes(text);
  if (const auto replaced = tavir::DeviceClock::CorrectionTyped(text); replaced && *replaced != "150") __builtin_trap();
  for (const int steps : {-1, 1}) {
    const std::string stepped = tavir::DeviceClock::CorrectionStepped(text, steps);
    if (stepped.size() != 3 || std::stoi(stepped) > 300) __builtin_trap();
  }
  return 0;
}
