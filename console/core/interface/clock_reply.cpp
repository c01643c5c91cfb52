#include "console/core/interface/clock_reply.h"

namespace tavir {
namespace {

constexpr int kLastWeekday = 6;

}  // namespace

std::optional<ClockReading> ParseClockReply(std::span<const std::uint8_t> reply) {
  if (reply.size() < kClockReplyBytes) return std::nullopt;
  if (reply[3] > kLastWeekday) return std::nullopt;
  ClockReading reading;
  reading.year = 2000 + reply[0];
  reading.month = reply[1];
  reading.day = reply[2];
  reading.weekday = reply[3];
  reading.hour = reply[4];
  reading.minute = reply[5];
  reading.second = reply[6];
  reading.correction = reply[7];
  return reading;
}

}  // namespace tavir
