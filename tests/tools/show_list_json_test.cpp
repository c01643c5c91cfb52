#include "tools/show_list_json.h"

#include <gtest/gtest.h>

#include "console/core/showlist/show_list_file.h"

namespace tavir {
namespace {

using nlohmann::json;

ShowListTexts Sample() {
  ShowListTexts rows;
  rows[0] = {"开场", "", "序曲", "03:25", "/music/序曲.mp3"};
  rows[4] = {"Finale", "", "", "", ""};
  return rows;
}

TEST(ShowListJsonTest, DumpHasTwentyNumberedRows) {
  Result<json> dumped = ShowListToJson(EncodeShowList(Sample()));
  ASSERT_TRUE(dumped.ok()) << dumped.error().message;
  const json& j = dumped.value();
  EXPECT_EQ(j["kind"], "showlist");
  EXPECT_EQ(j["magic"], "SHOWLIST");
  ASSERT_EQ(j["rows"].size(), 20u);
  EXPECT_EQ(j["rows"][0]["row"], 1);
  EXPECT_EQ(j["rows"][0]["programName"], "开场");
  EXPECT_EQ(j["rows"][0]["songPath"], "/music/序曲.mp3");
  EXPECT_EQ(j["rows"][19]["row"], 20);
}

TEST(ShowListJsonTest, BuildRoundTripsAndFillsLeftOutTexts) {
  const std::vector<std::uint8_t> file = EncodeShowList(Sample());
  Result<std::vector<std::uint8_t>> rebuilt = ShowListFromJson(ShowListToJson(file).value());
  ASSERT_TRUE(rebuilt.ok()) << rebuilt.error().message;
  EXPECT_EQ(rebuilt.value(), file);

  json sparse = {{"rows", json::array()}};
  for (int r = 0; r < 20; ++r) sparse["rows"].push_back(json::object());
  sparse["rows"][4]["programName"] = "Finale";
  Result<std::vector<std::uint8_t>> built = ShowListFromJson(sparse);
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(DecodeShowList(built.value()).value()[4].programName, "Finale");
}

TEST(ShowListJsonTest, BuildRefusesWrongShapes) {
  json rows = json::array();
  for (int r = 0; r < 20; ++r) rows.push_back(json::object());
  EXPECT_FALSE(ShowListFromJson(json{{"rows", json::array()}}).ok());
  EXPECT_FALSE(ShowListFromJson(json{{"kind", "venue"}, {"rows", rows}}).ok());
  EXPECT_FALSE(ShowListFromJson(json{{"magic", "SHOWLIS"}, {"rows", rows}}).ok());
  json badRow = rows;
  badRow[3]["row"] = 9;
  EXPECT_EQ(ShowListFromJson(json{{"rows", badRow}}).error().message,
            "rows[3].row must be 4 (rows are written in order)");
  json badText = rows;
  badText[0]["songPath"] = 5;
  EXPECT_EQ(ShowListFromJson(json{{"rows", badText}}).error().message, "rows[0].songPath must be a text");
}

TEST(ShowListJsonTest, CheckFindsDamageAndOddRows) {
  ShowListTexts rows = Sample();
  rows[1].programName = "../Setting";
  rows[2].timerText = "20:00";
  rows[3].songPath = "/music/x.mp3";
  std::vector<std::uint8_t> file = EncodeShowList(rows);
  file.push_back(0);
  FileReport report = CheckShowList(file);
  EXPECT_TRUE(report.errors.empty());
  ASSERT_EQ(report.warnings.size(), 4u);
  EXPECT_EQ(report.warnings[0],
            "row 2: program name \"../Setting\" is not a plain name; the console does not look it up");
  EXPECT_EQ(report.warnings[3], "1 bytes after the last row are ignored");

  file.resize(file.size() / 2);
  report = CheckShowList(file);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0].rfind("文件格式错误，或文件已损坏！", 0), 0u);
  EXPECT_TRUE(CheckShowList(EncodeShowList(ShowListTexts{})).warnings.empty());
}

}  // namespace
}  // namespace tavir
