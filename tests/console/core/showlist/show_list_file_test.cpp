#include "console/core/showlist/show_list_file.h"

#include <gtest/gtest.h>

#include "common/archive_string.h"
#include "common/byte_io.h"

namespace tavir {
namespace {

ShowListTexts SampleRows() {
  ShowListTexts rows;
  rows[0] = {"开场", "", "序曲", "03:25", "/music/序曲.mp3"};
  rows[19] = {"finale", "20:00", "", "", ""};
  return rows;
}

TEST(ShowListFileTest, LayoutIsTheMagicThenFiveStringsPerRow) {
  const std::vector<std::uint8_t> bytes = EncodeShowList(ShowListTexts{});
  // "SHOWLIST" as UTF-16 (marker FF FE FF, length 8, 16 bytes), then 100 empty strings of 4 bytes.
  ASSERT_EQ(bytes.size(), 3u + 1 + 16 + 100 * 4);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[3], 8);
  EXPECT_EQ(bytes[4], 'S');
  EXPECT_EQ(bytes[5], 0);
}

TEST(ShowListFileTest, RoundTrip) {
  const ShowListTexts rows = SampleRows();
  Result<ShowListTexts> read = DecodeShowList(EncodeShowList(rows));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), rows);
}

TEST(ShowListFileTest, ReadsEightBitStringsOfOlderWriters) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::WriteLength(out, 8);
  for (char c : std::string("SHOWLIST")) out.PutU8(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 100; ++i) ArchiveString::WriteLength(out, 0);
  Result<ShowListTexts> read = DecodeShowList(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), ShowListTexts{});
}

TEST(ShowListFileTest, WrongMagicCutAndEmptyFilesAreDamaged) {
  std::vector<std::uint8_t> other;
  ByteWriter out(other);
  ArchiveString::Write(out, "SHOWLISX");
  std::vector<std::uint8_t> cut = EncodeShowList(SampleRows());
  cut.resize(cut.size() - 3);
  for (const auto& bytes : {other, cut, std::vector<std::uint8_t>{}}) {
    Result<ShowListTexts> read = DecodeShowList(bytes);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "文件格式错误，或文件已损坏！");
  }
}

TEST(ShowListFileTest, AStringLongerThanTheFileIsDamagedWithoutAllocating) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, "SHOWLIST");
  out.PutBytes(std::vector<std::uint8_t>{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_FALSE(DecodeShowList(bytes).ok());
}

TEST(ShowListFileTest, ProgramNamesWithPathsAreNotNames) {
  // Dots without a separator stay inside the programs folder ("...shw" is a file there).
  for (const char* name : {"Chase 1", "开场.v2", "Intro..v2", "x..y", "..", "."})
    EXPECT_TRUE(IsPlainProgramName(name)) << name;
  for (const char* name : {"", "../Setting", "..\\Setting", "a/b", "a\\b", "C:evil", "/etc/passwd"})
    EXPECT_FALSE(IsPlainProgramName(name)) << name;
}

TEST(ShowListFileTest, TitleIsTheNameWithoutFolderAndItsLastFourCharacters) {
  EXPECT_EQ(TitleOfFile("/music/Song 1.mp3"), "Song 1");
  EXPECT_EQ(TitleOfFile("D:\\音乐\\序曲.wma"), "序曲");
  EXPECT_EQ(TitleOfFile("TR-Chases/开场秀.shw"), "开场秀");
  EXPECT_EQ(TitleOfFile("/x/abc"), "");
  EXPECT_EQ(TitleOfFile("/x/灯光秀"), "") << "four characters, not four bytes";
}

}  // namespace
}  // namespace tavir
