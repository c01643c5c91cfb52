#include "tools/venue_file_json.h"

#include <gtest/gtest.h>

#include "common/archive_string.h"
#include "console/core/fixtures/channel_groups.h"
#include "console/core/fixtures/venue_file.h"
#include "tools/fixture_file_json.h"

namespace tavir {
namespace {

using nlohmann::json;

PatchedFixture Record(int number, const std::string& name, int universe, int start) {
  PatchedFixture f = FreePatchSlot();
  f.used = 1;
  f.number = number;
  f.libraryName = name;
  f.universe = static_cast<std::uint8_t>(universe);
  f.startAddress = static_cast<std::uint16_t>(start);
  f.fixture.channelCount = 8;
  f.fixture.channelDescriptions[0] = "调光";
  f.fixture.name = "光束灯";
  return f;
}

TEST(VenueJson, DumpAndBuildGiveBackTheSameFile) {
  const std::vector<PatchedFixture> records{Record(1, "光束", 0, 1), Record(7, "Par", 1, 100)};
  const std::vector<std::uint8_t> file = EncodeVenue(records);
  Result<json> dumped = VenueToJson(file);
  ASSERT_TRUE(dumped.ok()) << dumped.error().message;
  const json& out = dumped.value();
  EXPECT_EQ(out["magic"], "LOACTION-LTR");
  EXPECT_EQ(out["patchedCount"], 2);
  EXPECT_EQ(out["fixtures"][1]["number"], 7);
  EXPECT_EQ(out["fixtures"][1]["startAddress"], 100);
  EXPECT_EQ(out["fixtures"][0]["libraryName"], "光束");
  EXPECT_EQ(out["fixtures"][0]["fixture"]["channelDescriptions"][0], "调光");
  EXPECT_FALSE(out["fixtures"][0]["fixture"].contains("magic"));
  Result<std::vector<std::uint8_t>> built = VenueFromJson(out);
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_EQ(built.value(), file);
  EXPECT_TRUE(CheckVenue(file).errors.empty());
  EXPECT_TRUE(CheckVenue(file).warnings.empty());
}

TEST(VenueJson, BuildRefusesRecordsTheConsoleWouldRefuse) {
  const json good = VenueToJson(EncodeVenue(std::vector<PatchedFixture>{Record(1, "A", 0, 1)})).value();
  struct Case {
    const char* what;
    const char* pointer;
    json value;
  };
  const Case cases[] = {
      {"number 0", "/fixtures/0/number", 0},
      {"number 1025", "/fixtures/0/number", 1025},
      {"universe 2", "/fixtures/0/universe", 2},
      {"unused record", "/fixtures/0/used", 0},
      {"another magic", "/magic", "LIB-TRT"},
      {"a count that is not the records'", "/patchedCount", 3},
      {"a fixture without its kind", "/fixtures/0/fixture/kind", nullptr},
  };
  for (const Case& c : cases) {
    json bad = good;
    bad[json::json_pointer(c.pointer)] = c.value;
    EXPECT_FALSE(VenueFromJson(bad).ok()) << c.what;
  }
}

TEST(VenueJson, CheckWarnsOfOverlapsAndReportsDamage) {
  const std::vector<std::uint8_t> overlapping =
      EncodeVenue(std::vector<PatchedFixture>{Record(1, "A", 0, 1), Record(2, "B", 0, 5), Record(3, "C", 0, 509)});
  const FileReport report = CheckVenue(overlapping);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(report.warnings.size(), 2u);
  std::vector<std::uint8_t> cut = overlapping;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(CheckVenue(cut).errors, std::vector<std::string>{"场景文件已损坏！"});
  EXPECT_FALSE(VenueToJson(cut).ok());
}

TEST(GroupJson, DumpBuildAndCheck) {
  std::array<std::uint8_t, kChannelsPerUniverse> ticks{};
  ticks[0] = ticks[511] = 1;
  const std::vector<std::uint8_t> file = EncodeGroupFile(200, ticks);
  Result<json> dumped = GroupToJson(file);
  ASSERT_TRUE(dumped.ok());
  EXPECT_EQ(dumped.value()["groupLevel"], 200);
  EXPECT_EQ(dumped.value()["groupSelection"].size(), 512u);
  EXPECT_EQ(dumped.value()["groupSelection"][511], 1);
  Result<std::vector<std::uint8_t>> built = GroupFromJson(dumped.value());
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(built.value(), file);
  EXPECT_TRUE(CheckGroup(file).warnings.empty());

  json bad = dumped.value();
  bad["groupSelection"][3] = 2;
  EXPECT_FALSE(GroupFromJson(bad).ok());
  bad = dumped.value();
  bad["groupLevel"] = 256;
  EXPECT_FALSE(GroupFromJson(bad).ok());
  EXPECT_FALSE(GroupToJson({}).ok());
  EXPECT_EQ(CheckGroup(std::vector<std::uint8_t>{5, 1}).warnings.size(), 1u);
}

}  // namespace
}  // namespace tavir
