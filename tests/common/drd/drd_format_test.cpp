/*
 * Tests the building blocks of the DRD format. The run-length coder turns a 512-channel universe
 * into (level, count) pairs; it is checked against hand-worked cases and by a random round trip in
 * which expanding the pairs must give the universe back. The run counter, the record length taken
 * from a record's 16-bit head word, and the field offsets of the header are also checked. The
 * header is checked both when it is written little-endian and when it is read back.
 */
#include "common/drd/drd_format.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/common/drd/drd_test_support.h"

namespace tavir {
namespace {

using testing::Bytes;
using testing::LevelsWithRunCount;

// The coder fills a fixed buffer of kDrdMaxCodedLength bytes and returns how many bytes it used,
// so only that prefix is compared.
Bytes Code(const DrdUniverse& levels) {
  std::array<std::uint8_t, kDrdMaxCodedLength> out{};
  const std::size_t length = DrdRunLengthCode(levels, out);
  return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

// Builds a universe from (count, level) runs in channel order. at() throws if the runs overrun 512
// channels, and the EXPECT catches runs that fall short.
DrdUniverse Filled(std::initializer_list<std::pair<std::size_t, std::uint8_t>> runs) {
  DrdUniverse levels{};
  std::size_t at = 0;
  for (auto [count, level] : runs) {
    for (std::size_t i = 0; i < count; ++i) levels.at(at++) = level;
  }
  EXPECT_EQ(at, levels.size()) << "the runs must cover 512 channels";
  return levels;
}

TEST(DrdRunLengthCode, ClosesRunsAtAChangeAndAt255Channels) {
  struct Case {
    const char* what;
    DrdUniverse levels;
    Bytes coded;
  };
  // Worked example: 511 channels at 7 split into 255 + 255 + 1, giving (7,255)(7,255)(7,1) and
  // then (9,1). 512 dark channels give 255 + 255 + 2. When 257 channels at 3 are followed by 255
  // at 4, the result is (3,255)(3,2)(4,255), with nothing after it.
  const Case cases[] = {
      {"511 channels at 7, then 9", Filled({{511, 7}, {1, 9}}), {7, 255, 7, 255, 7, 1, 9, 1}},
      {"all dark", Filled({{512, 0}}), {0, 255, 0, 255, 0, 2}},
      {"a full run ending at channel 512 leaves no empty pair",
       Filled({{257, 3}, {255, 4}}),
       {3, 255, 3, 2, 4, 255}},
      {"exactly 255 then a change", Filled({{255, 1}, {257, 2}}), {1, 255, 2, 255, 2, 2}},
      {"short runs", Filled({{1, 10}, {2, 20}, {509, 30}}), {10, 1, 20, 2, 30, 255, 30, 254}},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.levels), c.coded) << c.what;
}

TEST(DrdRunLengthCode, CodesEveryUniverseSoThatExpandingThePairsGivesItBack) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    // Runs of random lengths, some past 255, so both closing rules are exercised.
    DrdUniverse levels{};
    std::size_t at = 0;
    while (at < levels.size()) {
      const std::size_t run =
          std::min<std::size_t>(1 + rng() % (trial % 3 == 0 ? 600 : 20), levels.size() - at);
      const auto level = static_cast<std::uint8_t>(rng() % 3);
      for (std::size_t i = 0; i < run; ++i) levels[at++] = level;
    }
    const Bytes coded = Code(levels);
    // Each pair is one level byte and one count byte, so the length is always even.
    ASSERT_EQ(coded.size() % 2, 0u);
    DrdUniverse expanded{};
    std::size_t channel = 0;
    for (std::size_t i = 0; i < coded.size(); i += 2) {
      const std::uint8_t count = coded[i + 1];
      // A pair with a count of 0 would add no channels, so the coder must never emit one.
      ASSERT_GE(count, 1);
      // A pair may continue the level of the one before only when that one was full.
      if (i > 0 && coded[i] == coded[i - 2]) {
        EXPECT_EQ(coded[i - 1], 255) << "trial " << trial;
      }
      // at() throws if the pairs describe more than 512 channels, and the check below catches
      // fewer.
      for (std::size_t k = 0; k < count; ++k) expanded.at(channel++) = coded[i];
    }
    EXPECT_EQ(channel, 512u);
    EXPECT_EQ(expanded, levels) << "trial " << trial;
  }
}

TEST(DrdRunCount, CountsChannelsEqualToTheChannelBefore) {
  DrdUniverse alternating{};
  for (std::size_t c = 0; c < alternating.size(); ++c) alternating[c] = static_cast<std::uint8_t>(c % 2);
  // The result is one for channel 0 plus one for each channel equal to the one before it. 512
  // equal channels give 1 + 511 = 512; 511 at 7 and then 9 give 1 + 510 = 511; alternating levels
  // give 1.
  EXPECT_EQ(DrdRunCount(Filled({{512, 9}})), 512);
  EXPECT_EQ(DrdRunCount(Filled({{511, 7}, {1, 9}})), 511);
  EXPECT_EQ(DrdRunCount(alternating), 1);
  for (int runCount : {1, 2, 256, 257, 300, 301, 511, 512}) {
    EXPECT_EQ(DrdRunCount(LevelsWithRunCount(runCount)), runCount);
  }
}

TEST(DrdRecordLength, FollowsTheKindInTheHeadWord) {
  struct Case {
    std::uint16_t head;
    std::uint32_t length;
  };
  // Per this table, heads 0xC2.. give 3 bytes, and 0xA0.. give 2 plus the low ten bits (0x008
  // gives 10, 0x3FF gives 1025). The coded lengths 0 and 1 give 0, which the reader tests treat as
  // damage. Heads 0x8000 and 0x912C give 514, and 0x4200, 0x0000 and 0x2008 give 6.
  const Case cases[] = {
      {0xC200, 3}, {0xA008, 10}, {0xA3FF, 1025}, {0x912C, 514}, {0x8000, 514},
      {0x4200, 6}, {0x0000, 6},  {0x2008, 6},    {0xA000, 0},   {0xA001, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DrdRecordLength(c.head), c.length) << std::hex << c.head;
}

TEST(DrdHeader, WritesEveryFieldLittleEndianAtItsOffset) {
  DrdHeader header;
  header.frameSize = 0x1234;
  header.framePeriodMs = 0x0019;
  header.blockEntriesInUse = 0x01020304;
  header.frameCount = 0x05060708;
  header.framesPerBlock = 0x00C8;
  header.reserved14 = 0x0A0B;
  header.frameTableOffset = 0x0B6C;
  header.blockIndexOffset = 0x0000002C;
  header.fileSize = 0x11223344;
  header.frameTableCapacity = 0x00023280;
  header.reserved30 = 0x55;
  header.reserved31 = 0x66;
  Bytes bytes;
  ByteWriter out(bytes);
  WriteDrdHeader(out, header);
  // The fields reach byte 31, so a header is exactly kDrdHeaderSize bytes. The 31-byte input
  // further down is one byte short and must fail.
  ASSERT_EQ(bytes.size(), kDrdHeaderSize);
  EXPECT_EQ(testing::U16At(bytes, 0), header.frameSize);
  EXPECT_EQ(testing::U16At(bytes, 2), header.framePeriodMs);
  EXPECT_EQ(testing::U32At(bytes, 4), header.blockEntriesInUse);
  EXPECT_EQ(testing::U32At(bytes, 8), header.frameCount);
  EXPECT_EQ(testing::U16At(bytes, 12), header.framesPerBlock);
  EXPECT_EQ(testing::U16At(bytes, 14), header.reserved14);
  EXPECT_EQ(testing::U16At(bytes, 16), header.frameTableOffset);
  EXPECT_EQ(testing::U32At(bytes, 18), header.blockIndexOffset);
  EXPECT_EQ(testing::U32At(bytes, 22), header.fileSize);
  EXPECT_EQ(testing::U32At(bytes, 26), header.frameTableCapacity);
  EXPECT_EQ(bytes[30], header.reserved30);
  EXPECT_EQ(bytes[31], header.reserved31);
  // The low byte 0x04 of 0x01020304 comes first.
  EXPECT_EQ(bytes[4], 0x04) << "little-endian";

  ByteReader in(bytes);
  DrdHeader back;
  ASSERT_TRUE(ReadDrdHeader(in, back));
  EXPECT_EQ(back, header);
  ByteReader shortInput(std::span<const std::uint8_t>(bytes).first(31));
  EXPECT_FALSE(ReadDrdHeader(shortInput, back));
}

}  // namespace
}  // namespace tavir
