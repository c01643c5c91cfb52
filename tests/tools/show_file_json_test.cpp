#include "tools/show_file_json.h"

#include <gtest/gtest.h>

#include <random>

namespace tavir {
namespace {

using nlohmann::json;

json Levels(int seed) {
  std::vector<int> levels(512);
  for (int c = 0; c < 512; ++c) levels[c] = (seed * 31 + c * (seed % 5)) % 256;
  return levels;
}

json SmallProgram(int universes) {
  json steps = json::array();
  for (int i = 0; i < 4; ++i) {
    json levels = json::array();
    for (int u = 0; u < universes; ++u) levels.push_back(Levels(i * 2 + u));
    steps.push_back({{"number", i + 1}, {"hold", 100 * i}, {"fade", 65535 - i}, {"levels", levels}});
  }
  return {{"kind", "program"}, {"magic", "TAVIR-10"}, {"universes", universes}, {"steps", steps}};
}

TEST(ShowFileJson, ProgramsRoundTripThroughBytes) {
  for (int universes : {1, 2}) {
    const json original = SmallProgram(universes);
    auto bytes = ProgramFromJson(original);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto back = ProgramToJson(bytes.value());
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value(), original);
    EXPECT_TRUE(CheckProgram(bytes.value()).errors.empty());
    EXPECT_TRUE(CheckProgram(bytes.value()).warnings.empty());
  }
}

TEST(ShowFileJson, OldProgramsDumpTheirTimesAsTheConsoleReadsThem) {
  json program = SmallProgram(2);
  program["steps"][1]["hold"] = 10;
  program["steps"][1]["fade"] = 5;
  auto bytes = ProgramFromJson(program).value();
  std::copy_n("DMX-SHOW", 8, bytes.begin());
  json back = ProgramToJson(bytes).value();
  EXPECT_EQ(back["magic"], "DMX-SHOW");
  EXPECT_EQ(back["steps"][1]["hold"], 100);
  EXPECT_EQ(back["steps"][1]["fade"], 50);
}

TEST(ShowFileJson, ScenesRoundTripWithOneOrTwoUniverses) {
  for (int universes : {1, 2}) {
    json levels = json::array();
    for (int u = 0; u < universes; ++u) levels.push_back(Levels(u + 3));
    const json scene{{"kind", "scene"}, {"master", 77}, {"levels", levels}};
    auto bytes = SceneFromJson(scene);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(bytes.value().size(), 1u + 512u * universes);
    EXPECT_EQ(SceneToJson(bytes.value()).value(), scene);
  }
}

TEST(ShowFileJson, BadJsonIsRefusedWithTheFieldNamed) {
  struct Case {
    const char* name;
    json value;
    const char* mentions;
  };
  json wrongKind = SmallProgram(1);
  wrongKind["kind"] = "scene";
  json badLevel = SmallProgram(2);
  badLevel["steps"][2]["levels"][1][7] = 256;
  json shortLevels = SmallProgram(1);
  shortLevels["steps"][0]["levels"][0].erase(0);
  json missingHold = SmallProgram(1);
  missingHold["steps"][3].erase("hold");
  json threeUniverses = SmallProgram(2);
  threeUniverses["universes"] = 3;
  json tooLongFade = SmallProgram(1);
  tooLongFade["steps"][0]["fade"] = 65536;
  json wrongArrayCount = SmallProgram(2);
  wrongArrayCount["universes"] = 1;
  const Case cases[] = {
      {"not an object", json::array(), "object"},
      {"wrong kind", wrongKind, "kind"},
      {"level out of range", badLevel, "steps[2].levels[1][7]"},
      {"short level array", shortLevels, "steps[0].levels[0]"},
      {"missing hold", missingHold, "steps[3].hold"},
      {"three universes", threeUniverses, "universes"},
      {"fade beyond u16", tooLongFade, "steps[0].fade"},
      {"levels arrays do not match universes", wrongArrayCount, "steps[0].levels"},
  };
  for (const Case& c : cases) {
    auto result = ProgramFromJson(c.value);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().message.find(c.mentions), std::string::npos) << c.name << ": " << result.error().message;
  }
  json tooManySteps = SmallProgram(1);
  tooManySteps["steps"] = json::array();
  for (int i = 0; i < 3001; ++i) tooManySteps["steps"].push_back(SmallProgram(1)["steps"][0]);
  EXPECT_FALSE(ProgramFromJson(tooManySteps).ok());
}

TEST(ShowFileJson, CheckReportsDamageAndWarnsAboutOddButReadableFiles) {
  auto bytes = ProgramFromJson(SmallProgram(2)).value();
  auto badCheck = bytes;
  badCheck[15] ^= 1;
  FileReport report = CheckProgram(badCheck);
  EXPECT_TRUE(report.errors.empty());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("header check"), std::string::npos);

  auto truncated = std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1);
  EXPECT_EQ(CheckProgram(truncated).errors.size(), 1u);
  EXPECT_EQ(CheckProgram({}).errors.size(), 1u);
  EXPECT_EQ(CheckScene(std::vector<std::uint8_t>(700)).errors.size(), 1u);
  EXPECT_FALSE(SceneToJson(std::vector<std::uint8_t>(700)).ok());
}

}  // namespace
}  // namespace tavir
