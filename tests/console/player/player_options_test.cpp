/*
 * Checks ParsePlayerOptions on argument lists: it reads the folder, the loop flag and one file
 * name; no arguments leave the file unset; and a flag missing its value, a lone --loop, two files
 * or an unknown flag are each refused.
 */
#include "console/player/player_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavir {
namespace {

// Takes the vector so tests can pass a braced list of strings.
Result<PlayerOptions> Parse(std::vector<std::string_view> args) {
  return ParsePlayerOptions(args);
}

TEST(PlayerOptions, ReadsTheFolderTheFileAndTheLoop) {
  const auto parsed = Parse({"--folder", "/srv/show", "--loop", "a.shw"});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value().folder, std::filesystem::path("/srv/show"));
  EXPECT_EQ(parsed.value().file, std::filesystem::path("a.shw"));
  EXPECT_TRUE(parsed.value().loop);
  const auto schedules = Parse({});
  ASSERT_TRUE(schedules.ok());
  EXPECT_FALSE(schedules.value().file);
}

TEST(PlayerOptions, RefusesWhatItCannotDo) {
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {"--folder"}, {"--loop"}, {"a.shw", "b.shw"}, {"--fast", "a.shw"}}) {
    EXPECT_FALSE(Parse(args).ok()) << args.front();
  }
}

}  // namespace
}  // namespace tavir
