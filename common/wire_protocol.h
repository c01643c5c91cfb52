#pragma once

// Host side of the USB-DMX interface boxes' HID reports: building the scrambled host-to-box reports
// (DMX slices and commands) and parsing the reports a box sends back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavir::wire {

// Every report is report number 0 plus 64 data bytes.
inline constexpr std::size_t kReportSize = 65;
using Report = std::array<std::uint8_t, kReportSize>;

inline constexpr std::size_t kUniverseSize = 512;
// Channels per host-to-box DMX slice: 64 data bytes minus the 10-byte slice header.
inline constexpr std::uint16_t kMaxSliceChannels = 54;
// Channels per box-to-host DMX report: 64 data bytes minus type, two spare bytes, offset and count.
inline constexpr std::uint8_t kMaxInputChannels = 58;
// First report byte that carries a command payload.
inline constexpr std::size_t kPayloadOffset = 4;
inline constexpr std::size_t kMaxPayload = kReportSize - kPayloadOffset;

// USB identity shared by every box model; the manufacturer string tells ours from others.
inline constexpr std::uint16_t kVendorId = 0x16C0;
inline constexpr std::uint16_t kProductId = 0x27D9;

// Host-to-box command bytes.
namespace cmd {
inline constexpr std::uint8_t kDmxUniverse0 = 0xD0;
inline constexpr std::uint8_t kDmxUniverse1 = 0x51;
inline constexpr std::uint8_t kOutputMode = 0xDA;
inline constexpr std::uint8_t kInputMode = 0xDB;
inline constexpr std::uint8_t kSaveScene = 0xDC;
inline constexpr std::uint8_t kD2 = 0xD2;
inline constexpr std::uint8_t kWirelessOn = 0x60;
inline constexpr std::uint8_t kWirelessOff = 0x61;
inline constexpr std::uint8_t k62 = 0x62;
inline constexpr std::uint8_t k63 = 0x63;
inline constexpr std::uint8_t kWirelessWriteAll = 0x64;
inline constexpr std::uint8_t kWirelessChannel = 0x65;
inline constexpr std::uint8_t kWirelessRate = 0x66;
inline constexpr std::uint8_t kWirelessPower = 0x67;
inline constexpr std::uint8_t kWirelessPassword = 0x68;
inline constexpr std::uint8_t kWirelessQuery = 0x69;
inline constexpr std::uint8_t kWirelessHopping = 0x6B;
inline constexpr std::uint8_t kWirelessManual = 0x6C;
inline constexpr std::uint8_t kWirelessDeviceId = 0x6D;
inline constexpr std::uint8_t kWirelessUpdate = 0x6E;
inline constexpr std::uint8_t kWirelessFactory = 0x6F;
inline constexpr std::uint8_t kA5 = 0xA5;
inline constexpr std::uint8_t kA6 = 0xA6;
inline constexpr std::uint8_t kClockSet = 0xAA;
inline constexpr std::uint8_t kClockQuery = 0xAB;
inline constexpr std::uint8_t kClockCorrection = 0xAC;
inline constexpr std::uint8_t kClockReset = 0xAF;
inline constexpr std::uint8_t kWatchdogWin8 = 0xB0;
inline constexpr std::uint8_t kWatchdogOn = 0xBF;
}  // namespace cmd

// Box-to-host report types.
namespace reply {
inline constexpr std::uint8_t kDmxUniverse0 = 0xD1;
inline constexpr std::uint8_t kDmxUniverse0Alt = 0x58;
inline constexpr std::uint8_t kDmxUniverse1 = 0x59;
inline constexpr std::uint8_t kInputComplete = 0xD5;
inline constexpr std::uint8_t kWireless = 0x69;
inline constexpr std::uint8_t kClock = 0xAB;
inline constexpr std::uint8_t kA6 = 0xA6;
}  // namespace reply

inline constexpr std::size_t kWirelessReplySize = 14;
inline constexpr std::size_t kClockReplySize = 10;
inline constexpr std::size_t kA6ReplySize = 20;

// The per-universe position of the slice stream.
struct SliceCursor {
  std::uint16_t offset = 0;  // next channel offset to send
  std::uint16_t count = 0;   // channels carried by the last slice
};

// k, the byte that scrambles the command byte and fills bytes 8 and 9 of a slice.
inline constexpr std::uint8_t MaskKey(std::uint16_t frameMask) {
  return static_cast<std::uint8_t>((frameMask & 0xFF) ^ (frameMask >> 8));
}

// Writes bytes 0-3: report number, scrambled command byte and the mask.
void WriteHeader(std::span<std::uint8_t, kReportSize> report, std::uint8_t command, std::uint16_t frameMask);

// Builds the next slice of `universe` (its first `length` channels) into `report` and advances the
// cursor. Bytes after the levels keep what the report held. Returns false, touching nothing, when
// `length` is below 2 or above 512 or the universe holds fewer than `length` channels.
bool BuildDmxSlice(std::span<std::uint8_t, kReportSize> report, std::uint8_t command,
                   std::span<const std::uint8_t> universe, std::size_t length, std::uint16_t frameMask,
                   SliceCursor& cursor);

// Writes a command payload from byte 4 on; bytes after it keep what the report held. Returns false,
// touching nothing, when the payload does not fit.
bool WritePayload(std::span<std::uint8_t, kReportSize> report, std::span<const std::uint8_t> payload);

// 8-bit sum used by the wireless commands and replies.
std::uint8_t Sum8(std::span<const std::uint8_t> bytes);

// A report received from a box, after the validity checks. `data` points into the parsed buffer.
struct BoxReport {
  enum class Kind {
    kIgnored,        // wrong length, unknown type or DMX outside the universe
    kDmx,            // `universe`, `offset`, `data` (already cut at channel 512)
    kInputComplete,  // a whole input universe has been sent
    kWireless,       // `data`: the 14-byte wireless reply
    kClock,          // `data`: the 10-byte clock reply
    kClockWithoutTag,// a clock report without "RTC": the host forgets any earlier clock reply
    kA6,             // `data`: the 20-byte reply
  };
  Kind kind = Kind::kIgnored;
  int universe = 0;
  std::uint16_t offset = 0;
  std::span<const std::uint8_t> data;
};

// Parses one box-to-host read. Anything other than a 65-byte report is ignored.
BoxReport ParseBoxReport(std::span<const std::uint8_t> report);

// True when a 14-byte wireless reply's last byte is the 8-bit sum of the 13 before it.
bool WirelessReplySumOk(std::span<const std::uint8_t> reply);

}  // namespace tavir::wire
