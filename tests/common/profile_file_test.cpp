#include "common/profile_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

TEST(ProfileFile, MissingFileSectionOrKeyGivesTheFallback) {
  TempDir dir;
  ProfileFile file(dir / "Setting.ini");
  EXPECT_EQ(file.ReadString("SETUP", "PRG_PATH", "none"), "none");
  EXPECT_EQ(file.ReadInt("SETUP", "MAX_STEP", 1000), 1000);
  testing::WriteText(dir / "Setting.ini", "[OTHER]\nPRG_PATH=x\n");
  EXPECT_EQ(file.ReadString("SETUP", "PRG_PATH", "none"), "none");
}

TEST(ProfileFile, NamesAreCaseInsensitiveAndValuesTrimmedAndUnquoted) {
  TempDir dir;
  testing::WriteText(dir / "Setting.ini",
                     "\xEF\xBB\xBF; comment\r\n[setup]\r\n  skin =  GRAY  \r\nPath=\"/a b/\"\r\n"
                     ";MAX_STEP=9\r\nmax_step=2000\r\nmax_step=3000\r\n[SETUP]\r\nSkin=BLUE\r\n");
  ProfileFile file(dir / "Setting.ini");
  EXPECT_EQ(file.ReadString("SETUP", "Skin", ""), "GRAY") << "first section and key win";
  EXPECT_EQ(file.ReadString("Setup", "PATH", ""), "/a b/");
  EXPECT_EQ(file.ReadInt("SETUP", "MAX_STEP", 1), 2000) << "comments are not keys";
}

TEST(ProfileFile, ReadIntTakesTheLeadingNumber) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {{"25", 25}, {"-3", -3}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
  TempDir dir;
  ProfileFile file(dir / "x.ini");
  for (const Case& c : cases) {
    ASSERT_TRUE(file.WriteString("IPNET", "SEND_FRQ", c.value).ok());
    EXPECT_EQ(file.ReadInt("IPNET", "SEND_FRQ", 7), c.expected) << "value '" << c.value << "'";
  }
}

TEST(ProfileFile, WritesKeepOtherLinesAndTheLineEndings) {
  TempDir dir;
  testing::WriteText(dir / "Setting.ini", "; keep me\r\n[SETUP]\r\nSkin=GRAY\r\n\r\n[IPNET]\r\nNET=1\r\n");
  ProfileFile file(dir / "Setting.ini");
  ASSERT_TRUE(file.WriteString("setup", "SKIN", "BLUE").ok());
  ASSERT_TRUE(file.WriteString("SETUP", "PRG_PATH", "/shows/a.shw").ok());
  ASSERT_TRUE(file.WriteString("TIMER", "ON", "1").ok());
  EXPECT_EQ(testing::ReadText(dir / "Setting.ini"),
            "; keep me\r\n[SETUP]\r\nSkin=BLUE\r\nPRG_PATH=/shows/a.shw\r\n\r\n[IPNET]\r\nNET=1\r\n\r\n"
            "[TIMER]\r\nON=1\r\n");
  ASSERT_TRUE(file.DeleteKey("IPNET", "net").ok());
  EXPECT_EQ(file.ReadString("IPNET", "NET", "gone"), "gone");
}

TEST(ProfileFile, CreatesAMissingFileAndKeepsLongUtf8Values) {
  TempDir dir;
  ProfileFile file(dir / "Setting.ini");
  std::string longPath = "/演出/" + std::string(300, 'x') + ".shw";
  ASSERT_TRUE(file.WriteString("SETUP", "PRG_PATH", longPath).ok());
  EXPECT_EQ(file.ReadString("SETUP", "PRG_PATH", ""), longPath) << "values are not cut at 128 characters";
  EXPECT_EQ(testing::ReadText(dir / "Setting.ini"), "[SETUP]\nPRG_PATH=" + longPath + "\n");
}

}  // namespace
}  // namespace tavir
