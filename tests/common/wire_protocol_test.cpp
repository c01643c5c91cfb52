/*
 * Tests the fixed-size report format used with the box in both directions. Outgoing reports get a
 * masked header from WriteHeader or BuildDmxSlice, which also walks a SliceCursor across a
 * universe one slice per call. Incoming reports are classified by ParseBoxReport, which returns
 * views into the report bytes. WirelessReplySumOk checks the trailing 8-bit sum of a wireless
 * reply.
 */
#include "common/wire_protocol.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace tavir::wire {
namespace {

// Channel i holds i * 7 + 3 modulo 256, so neighbours differ and a shifted or misplaced copy shows
// up.
std::vector<std::uint8_t> Ramp() {
  std::vector<std::uint8_t> u(kUniverseSize);
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return u;
}

TEST(WireProtocol, HeaderAndSliceBytesForMask1234) {
  Report report{};
  // Pre-filling with 0xEE makes any byte the builder does not write visible.
  report.fill(0xEE);
  SliceCursor cursor;
  const auto universe = Ramp();
  ASSERT_TRUE(BuildDmxSlice(report, cmd::kDmxUniverse0, universe, 512, 0x1234, cursor));
  // For mask 0x1234 the key k is the low byte XOR the high byte, 0x34 ^ 0x12 = 0x26. Byte 1 holds
  // the command XOR k, bytes 2 and 3 hold the mask low then high, bytes 8 and 9 equal k, and byte
  // 10 equals the mask's low byte.
  EXPECT_EQ(report[0], 0x00);
  EXPECT_EQ(report[1], 0xF6) << "0xD0 XOR k (0x34 ^ 0x12 = 0x26)";
  EXPECT_EQ(report[2], 0x34);
  EXPECT_EQ(report[3], 0x12);
  EXPECT_EQ(report[8], 0x26);
  EXPECT_EQ(report[9], 0x26);
  EXPECT_EQ(report[10], 0x34);
  // Offset 0 XOR 0x1234 = 0x1234 -> halves swapped 0x43, 0x21; count 54 = 0x36 XOR 0x34, 0 XOR 0x12.
  EXPECT_EQ(report[4], 0x43);
  EXPECT_EQ(report[5], 0x21);
  EXPECT_EQ(report[6], 0x36 ^ 0x34);
  EXPECT_EQ(report[7], 0x12);
  // A full slice carries 54 channels from byte 11, and the cursor then points past them with count
  // 54.
  for (std::size_t i = 0; i < 54; ++i) ASSERT_EQ(report[11 + i], universe[i]) << i;
  EXPECT_EQ(cursor.offset, 54);
  EXPECT_EQ(cursor.count, 54);
}

TEST(WireProtocol, LastSliceAtOffset486CarriesTwentySixChannels) {
  Report report{};
  report.fill(0xEE);
  // The cursor starts at the last slice of a 512-channel universe.
  SliceCursor cursor{486, 54};
  const auto universe = Ramp();
  ASSERT_TRUE(BuildDmxSlice(report, cmd::kDmxUniverse1, universe, 512, 0x1234, cursor));
  // Only 512 - 486 = 26 channels remain. The offset 486 = 0x01E6 XOR 0x1234 gives 0x13D2, whose
  // bytes are written with their two hex digits swapped.
  EXPECT_EQ(report[1], 0x51 ^ 0x26);
  EXPECT_EQ(report[6], 0x2E) << "26 XOR 0x34";
  EXPECT_EQ(report[7], 0x12);
  EXPECT_EQ(report[4], 0x2D) << "0x13D2 low byte 0xD2, halves swapped";
  EXPECT_EQ(report[5], 0x31) << "0x13D2 high byte 0x13, halves swapped";
  for (std::size_t i = 0; i < 26; ++i) ASSERT_EQ(report[11 + i], universe[486 + i]);
  // A short slice writes only bytes 11 to 36.
  for (std::size_t i = 37; i < kReportSize; ++i) ASSERT_EQ(report[i], 0xEE) << "byte " << i << " must keep its value";
  // The cursor ends at 512, equal to the length, which the next call treats as offset 0.
  EXPECT_EQ(cursor.offset, 512);
  EXPECT_EQ(cursor.count, 26);
}

TEST(WireProtocol, CursorWalksTheUniverseAndWraps) {
  struct Case {
    std::size_t length;
    std::vector<std::pair<int, int>> slices;  // offset, count over two passes
  };
  // Slices hold 54 channels and the last one holds the rest. Length 512 gives nine full slices and
  // then 26; 100 gives 54 and 46; lengths 2 and 54 fit in one slice that repeats.
  const Case cases[] = {
      {512, {{0, 54}, {54, 54}, {108, 54}, {162, 54}, {216, 54}, {270, 54}, {324, 54}, {378, 54}, {432, 54},
             {486, 26}, {0, 54}}},
      {100, {{0, 54}, {54, 46}, {0, 54}}},
      {2, {{0, 2}, {0, 2}}},
      {54, {{0, 54}, {0, 54}}},
  };
  const auto universe = Ramp();
  for (const auto& c : cases) {
    SliceCursor cursor;
    std::uint16_t mask = 0;
    for (const auto& [offset, count] : c.slices) {
      Report report{};
      // An offset at or past the length wraps to 0 on the next call, so that is where the slice
      // must start.
      const std::uint16_t before = cursor.offset >= c.length ? 0 : cursor.offset;
      ASSERT_TRUE(BuildDmxSlice(report, cmd::kDmxUniverse0, universe, c.length, mask, cursor));
      EXPECT_EQ(before, offset) << "length " << c.length;
      EXPECT_EQ(cursor.count, count) << "length " << c.length << " offset " << offset;
      // The mask changes on every slice, and the offsets and counts must not depend on it.
      mask = static_cast<std::uint16_t>(mask + 0x0321);
    }
  }
}

TEST(WireProtocol, LengthsOutsideTwoTo512ProduceNoReport) {
  const auto universe = Ramp();
  for (std::size_t length : {0u, 1u, 513u, 1000u}) {
    Report report{};
    report.fill(0xAB);
    SliceCursor cursor{10, 3};
    // A refused length writes nothing: the cursor and the report's command byte keep their earlier
    // values.
    EXPECT_FALSE(BuildDmxSlice(report, cmd::kDmxUniverse0, universe, length, 0x1234, cursor)) << length;
    EXPECT_EQ(cursor.offset, 10);
    EXPECT_EQ(report[1], 0xAB);
  }
  Report report{};
  SliceCursor cursor;
  EXPECT_FALSE(BuildDmxSlice(report, cmd::kDmxUniverse0, std::span(universe).first(100), 512, 0, cursor))
      << "a universe shorter than the length is refused, not over-read";
}

TEST(WireProtocol, CommandPayloadKeepsTheBytesAfterIt) {
  Report report{};
  report.fill(0x77);
  WriteHeader(report, cmd::kClockReset, 0xBEEF);
  const std::uint8_t payload[] = {0x55};
  ASSERT_TRUE(WritePayload(report, payload));
  // The command is recovered as byte 1 XOR both mask bytes, the same key k used in the slice
  // headers.
  EXPECT_EQ(report[1] ^ report[2] ^ report[3], cmd::kClockReset);
  EXPECT_EQ(report[4], 0x55);
  EXPECT_EQ(report[5], 0x77);
  std::vector<std::uint8_t> tooLong(62, 1);
  // A 62-byte payload is refused, and byte 5 still holding 0x77 shows that nothing was written.
  EXPECT_FALSE(WritePayload(report, tooLong));
  EXPECT_EQ(report[5], 0x77);
}

// Builds an incoming report with the type in byte 1 and the body copied from byte 4; bytes 0, 2
// and 3 stay zero.
Report BoxReport(std::uint8_t type, std::vector<std::uint8_t> body) {
  Report r{};
  r[1] = type;
  std::copy(body.begin(), body.end(), r.begin() + 4);
  return r;
}

// The DMX body is the offset low byte then high byte, a one-byte count, then 58 data bytes valued
// 100 upward, so data starts at report byte 7.
std::vector<std::uint8_t> DmxBody(int offset, int count) {
  std::vector<std::uint8_t> body{static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8),
                                 static_cast<std::uint8_t>(count)};
  for (int i = 0; i < 58; ++i) body.push_back(static_cast<std::uint8_t>(100 + i));
  return body;
}

TEST(WireProtocol, ParsesBoxReportsAndAppliesTheValidityRules) {
  using Kind = wire::BoxReport::Kind;
  struct Case {
    const char* name;
    Report report;
    Kind kind;
    int universe;
    int offset;
    std::size_t size;
  };
  // A clock body starts with the tag bytes R, T, C. Parsed clock data starts after the tag, at the
  // value 24, and is 10 bytes long; a wrong tag gives kClockWithoutTag.
  std::vector<std::uint8_t> clock{'R', 'T', 'C', 24, 3, 1, 5, 12, 30, 45, 7, 0, 0};
  std::vector<std::uint8_t> noTag{'R', 'T', 'X', 24, 3, 1, 5, 12, 30, 45, 7, 0, 0};
  // Types D1 and 58 carry universe 0 and type 59 carries universe 1. Data is cut where it would
  // pass channel 512, so 500 + 58 gives 12. An offset of 512 or more, or a count of 0 or above 58,
  // makes the report ignored.
  const Case cases[] = {
      {"D1 universe 0", BoxReport(0xD1, DmxBody(0, 58)), Kind::kDmx, 0, 0, 58},
      {"58 universe 0", BoxReport(0x58, DmxBody(58, 10)), Kind::kDmx, 0, 58, 10},
      {"59 universe 1", BoxReport(0x59, DmxBody(464, 48)), Kind::kDmx, 1, 464, 48},
      {"cut at 512", BoxReport(0xD1, DmxBody(500, 58)), Kind::kDmx, 0, 500, 12},
      {"offset 511", BoxReport(0x59, DmxBody(511, 1)), Kind::kDmx, 1, 511, 1},
      {"offset 512", BoxReport(0xD1, DmxBody(512, 1)), Kind::kIgnored, 0, 0, 0},
      {"offset 65535", BoxReport(0xD1, DmxBody(65535, 1)), Kind::kIgnored, 0, 0, 0},
      {"count 0", BoxReport(0xD1, DmxBody(0, 0)), Kind::kIgnored, 0, 0, 0},
      {"count 59", BoxReport(0x59, DmxBody(0, 59)), Kind::kIgnored, 0, 0, 0},
      {"count 255", BoxReport(0x58, DmxBody(0, 255)), Kind::kIgnored, 0, 0, 0},
      {"end of universe", BoxReport(0xD5, {}), Kind::kInputComplete, 0, 0, 0},
      {"wireless", BoxReport(0x69, std::vector<std::uint8_t>(15, 2)), Kind::kWireless, 0, 0, 14},
      {"clock", BoxReport(0xAB, clock), Kind::kClock, 0, 0, 10},
      {"clock without RTC", BoxReport(0xAB, noTag), Kind::kClockWithoutTag, 0, 0, 0},
      {"A6", BoxReport(0xA6, std::vector<std::uint8_t>(20, 9)), Kind::kA6, 0, 0, 20},
      {"unknown type", BoxReport(0x42, DmxBody(0, 5)), Kind::kIgnored, 0, 0, 0},
      {"D0 is host-to-box only", BoxReport(0xD0, DmxBody(0, 5)), Kind::kIgnored, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = ParseBoxReport(c.report);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.data.size(), c.size);
    if (c.kind == Kind::kDmx) {
      EXPECT_EQ(parsed.universe, c.universe);
      EXPECT_EQ(parsed.offset, c.offset);
      EXPECT_EQ(parsed.data[0], 100);
      // The data is a view into the report at byte 7, not a copy, so it is valid only while the
      // report lives.
      EXPECT_EQ(parsed.data.data(), c.report.data() + 7);
    }
    if (c.kind == Kind::kClock) {
      EXPECT_EQ(parsed.data[0], 24);
    }
  }
}

TEST(WireProtocol, ReadsOfOtherThan65BytesAreIgnored) {
  const auto good = BoxReport(0xD5, {});
  // Each buffer begins like a valid end-of-universe report, so only its size can cause the
  // rejection.
  for (std::size_t size : {0u, 1u, 4u, 64u, 66u, 200u}) {
    std::vector<std::uint8_t> bytes(size, 0xD5);
    std::copy_n(good.begin(), std::min<std::size_t>(size, good.size()), bytes.begin());
    EXPECT_EQ(ParseBoxReport(bytes).kind, BoxReport::Kind::kIgnored) << size;
  }
}

TEST(WireProtocol, WirelessReplySum) {
  std::vector<std::uint8_t> reply{1, 0, 1, 3, 80, 2, 3, 1, 12, 34, 56, 78, 90};
  // The last byte of a reply is the sum of the 13 bytes before it, kept to its low 8 bits.
  const auto sum = static_cast<std::uint8_t>(std::accumulate(reply.begin(), reply.end(), 0u) & 0xFF);
  reply.push_back(sum);
  EXPECT_TRUE(WirelessReplySumOk(reply));
  reply[13] = static_cast<std::uint8_t>(sum + 1);
  EXPECT_FALSE(WirelessReplySumOk(reply));
  // Dropping the sum byte leaves 13 bytes, which is refused.
  EXPECT_FALSE(WirelessReplySumOk(std::span(reply).first(13)));
  const std::uint8_t wrap[] = {200, 100};
  // 200 + 100 = 300 wraps to 300 - 256 = 44.
  EXPECT_EQ(Sum8(wrap), 44);
}

}  // namespace
}  // namespace tavir::wire
