#include "tools/fixture_file_json.h"

#include <gtest/gtest.h>

#include "common/fixture_library_file.h"

namespace tavir {
namespace {

using nlohmann::json;

FixtureType Sample() {
  FixtureType fixture;
  fixture.kind = FixtureKind::MovingHead;
  fixture.channelCount = 8;
  fixture.rgbEnabled = 1;
  fixture.redChannel = 2;
  fixture.greenChannel = 3;
  fixture.blueChannel = 4;
  fixture.xChannel = 5;
  fixture.yChannel = 6;
  fixture.xFineChannel = 7;
  fixture.yFineChannel = 8;
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i) {
    fixture.channelIcons[i] = static_cast<ChannelIcon>(i % kChannelIconCount);
    fixture.channelDescriptions[i] = "CH" + std::to_string(i + 1);
  }
  fixture.channelDescriptions[0] = "调光";
  fixture.channelDescriptions[1] = std::string(300, 'w');  // the long length form
  fixture.manufacturer = "光明灯光";
  fixture.name = "Beam 230";
  fixture.iconName = "beam";
  return fixture;
}

TEST(FixtureFileJson, UsesTheRecordsFieldNamesAndUtf8Texts) {
  const json out = FixtureToJson(Sample());
  EXPECT_EQ(out["magic"], "LIB-TRT");
  EXPECT_EQ(out["version"], "V1.0");
  EXPECT_EQ(out["kind"], 0);
  EXPECT_EQ(out["channelCount"], 8);
  EXPECT_EQ(out["rgbEnabled"], 1);
  EXPECT_EQ(out["redChannel"], 2);
  EXPECT_EQ(out["yFineChannel"], 8);
  EXPECT_EQ(out["channelIcons"].size(), 40u);
  EXPECT_EQ(out["channelIcons"][25], 25);
  EXPECT_EQ(out["channelDescriptions"][0], "调光");
  EXPECT_EQ(out["manufacturer"], "光明灯光");
  EXPECT_EQ(out["iconName"], "beam");
  EXPECT_EQ(out.size(), 17u);  // the seventeen fields of the file, nothing else
}

TEST(FixtureFileJson, FilesRoundTripThroughJsonByteForByte) {
  FixtureType odd = Sample();
  odd.kind = static_cast<FixtureKind>(7);  // kept as the file holds it
  odd.channelCount = 0;
  odd.channelIcons[3] = static_cast<ChannelIcon>(200);
  for (const FixtureType& fixture : {Sample(), odd}) {
    const std::vector<std::uint8_t> file = EncodeFixtureLibrary(fixture);
    auto dumped = FixtureLibraryToJson(file);
    ASSERT_TRUE(dumped.ok()) << dumped.error().message;
    // Through text, as the tool passes it.
    const json reparsed = json::parse(dumped.value().dump());
    auto built = FixtureLibraryFromJson(reparsed);
    ASSERT_TRUE(built.ok()) << built.error().message;
    EXPECT_EQ(built.value(), file);
  }
}

TEST(FixtureFileJson, MagicAndVersionAreOptionalButCannotBeChanged) {
  json in = FixtureToJson(Sample());
  in.erase("magic");
  in.erase("version");
  auto built = FixtureFromJson(in);
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_EQ(built.value(), Sample());

  in["version"] = "V2.0";
  ASSERT_FALSE(FixtureFromJson(in).ok());
  EXPECT_NE(FixtureFromJson(in).error().message.find("version"), std::string::npos);
}

TEST(FixtureFileJson, BadJsonIsRefusedWithTheFieldNamed) {
  const auto with = [](const char* key, json value) {
    json in = FixtureToJson(Sample());
    in[key] = std::move(value);
    return in;
  };
  const auto without = [](const char* key) {
    json in = FixtureToJson(Sample());
    in.erase(key);
    return in;
  };
  json badIcon = FixtureToJson(Sample());
  badIcon["channelIcons"][12] = 256;
  json badDescription = FixtureToJson(Sample());
  badDescription["channelDescriptions"][39] = 5;
  struct Case {
    const char* name;
    json value;
    const char* mentions;
  };
  const Case cases[] = {
      {"not an object", json::array(), "object"},
      {"magic", with("magic", "LIB-TRX"), "magic"},
      {"kind as text", with("kind", "moving head"), "kind"},
      {"negative count", with("channelCount", -1), "channelCount"},
      {"count above a byte", with("channelCount", 256), "channelCount"},
      {"missing field", without("xFineChannel"), "xFineChannel"},
      {"missing name", without("name"), "name"},
      {"name as number", with("name", 3), "name"},
      {"39 icons", with("channelIcons", json(std::vector<int>(39, 0))), "channelIcons"},
      {"icon above a byte", badIcon, "channelIcons[12]"},
      {"description not a text", badDescription, "channelDescriptions[39]"},
      {"41 descriptions", with("channelDescriptions", json(std::vector<std::string>(41, "x"))),
       "channelDescriptions"},
  };
  for (const Case& c : cases) {
    auto result = FixtureLibraryFromJson(c.value);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_NE(result.error().message.find(c.mentions), std::string::npos)
        << c.name << ": " << result.error().message;
  }
}

TEST(FixtureFileJson, CheckRefusesDamageAndWarnsAboutOddValues) {
  EXPECT_TRUE(CheckFixtureLibrary(EncodeFixtureLibrary(Sample())).warnings.empty());
  EXPECT_TRUE(CheckFixtureLibrary(EncodeFixtureLibrary(Sample())).errors.empty());

  std::vector<std::uint8_t> cut = EncodeFixtureLibrary(Sample());
  cut.resize(60);
  const FileReport damaged = CheckFixtureLibrary(cut);
  ASSERT_EQ(damaged.errors.size(), 1u);
  EXPECT_EQ(damaged.errors[0], kFixtureBadFormatText);

  FixtureType odd = Sample();
  odd.kind = static_cast<FixtureKind>(9);  // not a moving head: its X/Y numbers are not checked
  odd.channelCount = 3;                    // blue (4) lies beyond it
  odd.channelIcons[1] = static_cast<ChannelIcon>(26);
  odd.channelIcons[20] = static_cast<ChannelIcon>(99);  // not a real channel: not reported
  const FileReport report = CheckFixtureLibrary(EncodeFixtureLibrary(odd));
  EXPECT_TRUE(report.errors.empty());
  const std::vector<std::string> expected = {"kind 9 is none of 0 to 3",
                                             "blueChannel 4 is not a channel of the fixture",
                                             "channel 2: icon code 26 is none of 0 to 25"};
  EXPECT_EQ(report.warnings, expected);
}

}  // namespace
}  // namespace tavir
