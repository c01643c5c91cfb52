// The console program's command line.

#include "console/core/control/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavir {
namespace {

Result<CommandLine> Parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

TEST(CommandLine, RunsWithAFolderAndAFile) {
  auto none = Parse({});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none.value().mode, CommandLine::Mode::Run);
  EXPECT_FALSE(none.value().folder);
  EXPECT_FALSE(none.value().file);

  auto full = Parse({"--folder", "/shows/hall", "opening.shw"});
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value().folder, std::filesystem::path("/shows/hall"));
  EXPECT_EQ(full.value().file, std::filesystem::path("opening.shw"));
}

TEST(CommandLine, SendsAWordToAnInstanceOfAFolder) {
  auto send = Parse({"--send", "play", "--instance", "3", "--folder", "/shows/hall"});
  ASSERT_TRUE(send.ok());
  EXPECT_EQ(send.value().mode, CommandLine::Mode::Send);
  EXPECT_EQ(send.value().word, "play");
  EXPECT_EQ(send.value().instance, 3);
  EXPECT_EQ(send.value().folder, std::filesystem::path("/shows/hall"));

  auto plain = Parse({"--send", "stop"});
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain.value().instance) << "no instance given: any console may be meant";
  EXPECT_FALSE(plain.value().folder);
}

TEST(CommandLine, AsksForHelp) {
  for (auto args : {std::vector<std::string_view>{"--help"}, {"-h"}, {"show.shw", "--help"}}) {
    auto line = Parse(args);
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.value().mode, CommandLine::Mode::Help);
  }
}

TEST(CommandLine, RefusesWhatItCannotDo) {
  const std::vector<std::vector<std::string_view>> refused = {
      {"--folder"},
      {"--send"},
      {"--send", "play", "--instance"},
      {"--send", "play", "--instance", "0"},
      {"--send", "play", "--instance", "5"},
      {"--send", "play", "--instance", "2x"},
      {"--send", "play", "show.shw"},
      {"--instance", "2"},
      {"a.shw", "b.shw"},
      {"--verbose"},
  };
  for (const auto& args : refused) {
    auto line = Parse(args);
    EXPECT_FALSE(line.ok()) << args.size() << " args starting " << args.front();
  }
}

}  // namespace
}  // namespace tavir
