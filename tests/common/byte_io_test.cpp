/*
 * Checks ByteReader and ByteWriter on small buffers. The reader decodes little-endian integers and
 * refuses any read, seek, skip or view that would pass the end. The writer appends little-endian
 * and can overwrite a word it wrote earlier.
 */
#include "common/byte_io.h"

#include <gtest/gtest.h>

#include <array>

namespace tavir {
namespace {

TEST(ByteReader, ReadsLittleEndianAndStopsAtTheEnd) {
  // Bytes 34 12 read as 0x1234 and the next four as 0x12345678, which leaves only 0xAB, at
  // position 6.
  const std::array<std::uint8_t, 7> data{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB};
  ByteReader reader(data);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint8_t u8 = 0;
  ASSERT_TRUE(reader.ReadU16(u16));
  ASSERT_TRUE(reader.ReadU32(u32));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_FALSE(reader.ReadU16(u16)) << "only one byte is left";
  EXPECT_EQ(reader.Position(), 6u) << "a failed read leaves the position";
  ASSERT_TRUE(reader.ReadU8(u8));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_FALSE(reader.ReadU8(u8));
}

TEST(ByteReader, SeekSkipAndViewRefuseToLeaveTheData) {
  const std::array<std::uint8_t, 4> data{1, 2, 3, 4};
  ByteReader reader(data);
  EXPECT_TRUE(reader.Seek(4));
  EXPECT_FALSE(reader.Seek(5));
  EXPECT_TRUE(reader.Seek(1));
  // From position 1 only three bytes remain. The view of 3 that follows still starts at byte 2, so
  // the failed Skip and View left the position alone. The successful View moves it to the end, so
  // a one-byte ReadBytes fails.
  EXPECT_FALSE(reader.Skip(4));
  std::span<const std::uint8_t> view;
  EXPECT_FALSE(reader.View(4, view));
  ASSERT_TRUE(reader.View(3, view));
  EXPECT_EQ(view[0], 2);
  EXPECT_EQ(view.size(), 3u);
  std::array<std::uint8_t, 1> out{};
  EXPECT_FALSE(reader.ReadBytes(out));
}

TEST(ByteWriter, WritesLittleEndianAndPatchesEarlierWords) {
  std::vector<std::uint8_t> out;
  ByteWriter writer(out);
  writer.PutU16(0xBEEF);
  std::size_t slot = writer.Position();
  writer.PutU32(0);
  writer.PutU8(7);
  // The slot is 2, just after the u16. Patching writes 04 03 02 01 there and leaves the size at 7.
  writer.PatchU32(slot, 0x01020304);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 7}));
}

}  // namespace
}  // namespace tavir
