/*
 * Checks the key for remote access. New keys are kRemoteKeyHexDigits lowercase hex digits.
 * Matching needs the exact key. LoadOrMakeRemoteKey reads a key file, or creates one with
 * owner-only access, or replaces a damaged one. RenewRemoteKey writes a fresh key. RemoteKeyPath
 * gives each working folder its own file under $XDG_CONFIG_HOME/tavir/remote-keys.
 */
#include "console/core/remote/remote_access_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

TEST(RemoteAccessKeyTest, NewKeysAre128RandomBitsInHex) {
  std::set<std::string> keys;
  for (int i = 0; i < 64; ++i) {
    const std::string key = NewRemoteAccessKey();
    ASSERT_EQ(key.size(), kRemoteKeyHexDigits);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    keys.insert(key);
  }
  // All 64 keys must differ.
  EXPECT_EQ(keys.size(), 64u);
}

TEST(RemoteAccessKeyTest, MatchesOnlyTheWholeKey) {
  const std::string key = "00112233445566778899aabbccddeeff";
  struct Case {
    std::string given;
    bool matches;
  };
  // The cases change the last digit, change the first digit, drop a digit, add one, give nothing,
  // and give the key in uppercase; the comparison is case-sensitive.
  const Case cases[] = {{key, true},
                        {"00112233445566778899aabbccddeefe", false},
                        {"10112233445566778899aabbccddeeff", false},
                        {key.substr(0, 31), false},
                        {key + "0", false},
                        {"", false},
                        {"00112233445566778899AABBCCDDEEFF", false}};
  for (const Case& c : cases) EXPECT_EQ(RemoteKeyMatches(key, c.given), c.matches) << c.given;
  // An empty stored key matches nothing, not even an empty input.
  EXPECT_FALSE(RemoteKeyMatches("", ""));
}

TEST(RemoteAccessKeyTest, KeyIsKeptReadableByTheUserAloneAndRenewReplacesIt) {
  testing::TempDir dir;
  // The "keys" folder does not exist yet, so the first load must create it.
  const auto path = dir.path() / "keys" / "a.key";
  auto made = LoadOrMakeRemoteKey(path);
  ASSERT_TRUE(made) << made.error().message;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the owner's read and write bits may be set.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto again = LoadOrMakeRemoteKey(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), made.value());

  auto renewed = RenewRemoteKey(path);
  ASSERT_TRUE(renewed);
  EXPECT_NE(renewed.value(), made.value());
  EXPECT_EQ(LoadOrMakeRemoteKey(path).value(), renewed.value());
}

TEST(RemoteAccessKeyTest, DamagedKeyFileGetsANewKey) {
  testing::TempDir dir;
  const auto path = dir.path() / "a.key";
  // "short" is not a valid key, so a new one replaces it; the second load returns that same key,
  // which shows it was written back.
  std::ofstream(path) << "short\n";
  auto key = LoadOrMakeRemoteKey(path);
  ASSERT_TRUE(key);
  EXPECT_EQ(key.value().size(), kRemoteKeyHexDigits);
  EXPECT_EQ(LoadOrMakeRemoteKey(path).value(), key.value());
}

TEST(RemoteAccessKeyTest, EachWorkingFolderHasItsOwnKeyFileUnderTheConfigFolder) {
  testing::TempDir dir;
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  const auto first = RemoteKeyPath("/srv/show-a");
  const auto second = RemoteKeyPath("/srv/show-b");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), dir.path() / "tavir" / "remote-keys");
  EXPECT_EQ(RemoteKeyPath("/srv/show-a").filename(), first.filename());
}

}  // namespace
}  // namespace tavir
