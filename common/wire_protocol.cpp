#include "common/wire_protocol.h"

#include <algorithm>

#include "common/byte_io.h"

namespace tavir::wire {
namespace {

constexpr std::uint8_t SwapNibbles(std::uint8_t value) {
  return static_cast<std::uint8_t>((value << 4) | (value >> 4));
}

constexpr std::uint8_t Low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
constexpr std::uint8_t High(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

// Slice layout after the header.
constexpr std::size_t kSliceOffsetByte = 4;
constexpr std::size_t kSliceCountByte = 6;
constexpr std::size_t kSliceKeyByte = 8;
constexpr std::size_t kSliceMaskByte = 10;
constexpr std::size_t kSliceLevels = 11;

constexpr std::size_t kBoxTypeByte = 1;
constexpr std::size_t kBoxBody = 4;
constexpr std::uint8_t kClockTag[3] = {'R', 'T', 'C'};

}  // namespace

void WriteHeader(std::span<std::uint8_t, kReportSize> report, std::uint8_t command, std::uint16_t frameMask) {
  report[0] = 0;
  report[1] = static_cast<std::uint8_t>(command ^ MaskKey(frameMask));
  report[2] = Low(frameMask);
  report[3] = High(frameMask);
}

bool BuildDmxSlice(std::span<std::uint8_t, kReportSize> report, std::uint8_t command,
                   std::span<const std::uint8_t> universe, std::size_t length, std::uint16_t frameMask,
                   SliceCursor& cursor) {
  if (length < 2 || length > kUniverseSize || universe.size() < length) return false;
  if (cursor.offset >= length) cursor.offset = 0;
  const auto offset = cursor.offset;
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(kMaxSliceChannels, length - offset));
  const auto key = MaskKey(frameMask);
  const auto scrambledOffset = static_cast<std::uint16_t>(offset ^ frameMask);

  WriteHeader(report, command, frameMask);
  report[kSliceOffsetByte] = SwapNibbles(Low(scrambledOffset));
  report[kSliceOffsetByte + 1] = SwapNibbles(High(scrambledOffset));
  report[kSliceCountByte] = static_cast<std::uint8_t>(Low(count) ^ Low(frameMask));
  report[kSliceCountByte + 1] = static_cast<std::uint8_t>(High(count) ^ High(frameMask));
  report[kSliceKeyByte] = key;
  report[kSliceKeyByte + 1] = key;
  report[kSliceMaskByte] = Low(frameMask);
  std::copy_n(universe.begin() + offset, count, report.begin() + kSliceLevels);

  cursor.count = count;
  cursor.offset = static_cast<std::uint16_t>(offset + count);
  return true;
}

bool WritePayload(std::span<std::uint8_t, kReportSize> report, std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxPayload) return false;
  std::copy(payload.begin(), payload.end(), report.begin() + kPayloadOffset);
  return true;
}

std::uint8_t Sum8(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  return static_cast<std::uint8_t>(sum & 0xFF);
}

bool WirelessReplySumOk(std::span<const std::uint8_t> reply) {
  if (reply.size() < kWirelessReplySize) return false;
  return Sum8(reply.first(kWirelessReplySize - 1)) == reply[kWirelessReplySize - 1];
}

BoxReport ParseBoxReport(std::span<const std::uint8_t> report) {
  BoxReport out;
  if (report.size() != kReportSize) return out;
  ByteReader reader(report);
  std::uint8_t type = 0;
  if (!reader.Seek(kBoxTypeByte) || !reader.ReadU8(type) || !reader.Seek(kBoxBody)) return out;

  switch (type) {
    case reply::kDmxUniverse0:
    case reply::kDmxUniverse0Alt:
    case reply::kDmxUniverse1: {
      std::uint16_t offset = 0;
      std::uint8_t count = 0;
      if (!reader.ReadU16(offset) || !reader.ReadU8(count)) return out;
      if (offset >= kUniverseSize || count == 0 || count > kMaxInputChannels) return out;
      const std::size_t kept = std::min<std::size_t>(count, kUniverseSize - offset);
      std::span<const std::uint8_t> levels;
      if (!reader.View(kept, levels)) return out;
      out.kind = BoxReport::Kind::kDmx;
      out.universe = type == reply::kDmxUniverse1 ? 1 : 0;
      out.offset = offset;
      out.data = levels;
      return out;
    }
    case reply::kInputComplete:
      out.kind = BoxReport::Kind::kInputComplete;
      return out;
    case reply::kWireless:
      if (!reader.View(kWirelessReplySize, out.data)) return out;
      out.kind = BoxReport::Kind::kWireless;
      return out;
    case reply::kClock: {
      std::span<const std::uint8_t> tag;
      if (!reader.View(sizeof kClockTag, tag) || !std::equal(tag.begin(), tag.end(), kClockTag)) {
        out.kind = BoxReport::Kind::kClockWithoutTag;
        return out;
      }
      if (!reader.View(kClockReplySize, out.data)) return out;
      out.kind = BoxReport::Kind::kClock;
      return out;
    }
    case reply::kA6:
      if (!reader.View(kA6ReplySize, out.data)) return out;
      out.kind = BoxReport::Kind::kA6;
      return out;
    default:
      return out;
  }
}

}  // namespace tavir::wire
