#include "tools/timer_list_json.h"

#include <gtest/gtest.h>

#include "console/core/timers/timer_list_file.h"

namespace tavir {
namespace {

using nlohmann::json;

TimerList Sample() {
  TimerEntry first;
  first.number = 1;
  first.day = 2;
  first.hour = 8;
  first.minute = 30;
  first.remark = "开场";
  TimerEntry second;
  second.number = 2;
  second.day = 3;
  second.hour = 23;
  second.minute = 59;
  second.second = 59;
  second.command = 255;
  second.program = 999;
  second.sceneProgram = false;
  return TimerList{TimerListKind::kMonthDate, {first, second}};
}

TEST(TimerListJsonTest, DumpNamesEveryField) {
  Result<json> dumped = TimerListToJson(EncodeTimerList(Sample()));
  ASSERT_TRUE(dumped.ok()) << dumped.error().message;
  const json& j = dumped.value();
  EXPECT_EQ(j["kind"], "timers");
  EXPECT_EQ(j["list"], "month-date");
  ASSERT_EQ(j["entries"].size(), 2u);
  const json& first = j["entries"][0];
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(first["day"], 2);
  EXPECT_EQ(first["time"], "08:30:00");
  EXPECT_EQ(first["command"], 1);
  EXPECT_EQ(first["commandText"], "1-播放");
  EXPECT_EQ(first["program"], 1);
  EXPECT_EQ(first["fileType"], "*.SHW");
  EXPECT_EQ(first["remark"], "开场");
  const json& second = j["entries"][1];
  EXPECT_EQ(second["time"], "23:59:59");
  EXPECT_EQ(second["commandText"], "255-重启");
  EXPECT_EQ(second["program"], 999);
  EXPECT_EQ(second["fileType"], "*.DRD");
}

TEST(TimerListJsonTest, CommandZeroShowsAsTheConsoleShowsIt) {
  TimerList list = Sample();
  list.entries[0].command = 0;
  const std::vector<std::uint8_t> bytes = EncodeTimerList(list);
  Result<json> dumped = TimerListToJson(bytes);
  ASSERT_TRUE(dumped.ok()) << dumped.error().message;
  EXPECT_EQ(dumped.value()["entries"][0]["command"], 0) << "the stored code";
  EXPECT_EQ(dumped.value()["entries"][0]["commandText"], "1-播放");
  const FileReport report = CheckTimerList(bytes);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0], "entry 1: command 0 shows as \"1-播放\" (the console writes 1)");
}

TEST(TimerListJsonTest, AListMustBeInTheFileOfItsKind) {
  TimerList weekdays = Sample();
  weekdays.kind = TimerListKind::kWeekday;
  for (TimerEntry& entry : weekdays.entries) entry.day = 0;
  struct Case {
    const TimerList* list;
    const char* name;
    const char* mismatch;  // nothing when it fits
  };
  const TimerList months = Sample();
  const Case cases[] = {
      {&months, "Month-01.mon", nullptr},
      {&weekdays, "Week-01.wek", nullptr},
      {&months, "Week-01.wek", "a month-date list in a .wek file: the console opens it as a weekday list"},
      {&weekdays, "Month-01.mon", "a weekday list in a .mon file: the console opens it as a month-date list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> mismatch = TimerListNameMismatch(c.name, EncodeTimerList(*c.list));
    if (c.mismatch == nullptr) {
      EXPECT_FALSE(mismatch) << *mismatch;
    } else {
      ASSERT_TRUE(mismatch);
      EXPECT_EQ(mismatch->rfind(c.mismatch, 0), 0u) << *mismatch;
    }
  }
  EXPECT_FALSE(TimerListNameMismatch("Week-01.wek", std::vector<std::uint8_t>{1, 2, 3}))
      << "damage is the check's";
}

TEST(TimerListJsonTest, BuildRoundTripsByteForByteAndFillsLeftOutFields) {
  for (TimerListKind kind : {TimerListKind::kMonthDate, TimerListKind::kWeekday}) {
    TimerList list = Sample();
    list.kind = kind;
    if (kind == TimerListKind::kWeekday) {
      for (TimerEntry& entry : list.entries) entry.day = 0;
    }
    const std::vector<std::uint8_t> file = EncodeTimerList(list);
    Result<std::vector<std::uint8_t>> rebuilt = TimerListFromJson(TimerListToJson(file).value());
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error().message;
    EXPECT_EQ(rebuilt.value(), file);
  }
  const json sparse = {{"list", "weekday"}, {"entries", {json::object(), {{"time", "7:5:3"}}}}};
  Result<std::vector<std::uint8_t>> built = TimerListFromJson(sparse);
  ASSERT_TRUE(built.ok()) << built.error().message;
  Result<TimerList> read = DecodeTimerList(built.value());
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.value().entries.size(), 2u);
  const TimerEntry& defaults = read.value().entries[0];
  EXPECT_EQ(defaults.number, 1);
  EXPECT_EQ(defaults.command, 1);
  EXPECT_EQ(defaults.program, 1);
  EXPECT_TRUE(defaults.sceneProgram);
  EXPECT_EQ(read.value().entries[1].number, 2);
  EXPECT_EQ(read.value().entries[1].hour, 7);
  EXPECT_EQ(read.value().entries[1].second, 3);
}

TEST(TimerListJsonTest, BadJsonIsRefusedWithTheFieldNamed) {
  struct Case {
    json in;
    const char* named;
  };
  const Case cases[] = {
      {{{"kind", "showlist"}, {"list", "weekday"}, {"entries", json::array()}}, "kind"},
      {{{"list", "monthly"}, {"entries", json::array()}}, "list"},
      {{{"list", "weekday"}}, "entries"},
      {{{"list", "weekday"}, {"entries", json::array({json{{"day", 256}}})}}, "entries[0].day"},
      {{{"list", "weekday"}, {"entries", json::array({json{{"time", "8h30"}}})}}, "entries[0].time"},
      {{{"list", "weekday"}, {"entries", json::array({json{{"time", "1:2:3x"}}})}}, "entries[0].time"},
      {{{"list", "weekday"}, {"entries", json::array({json{{"fileType", "*.MP3"}}})}}, "entries[0].fileType"},
      {{{"list", "weekday"}, {"entries", json::array({json{{"remark", 5}}})}}, "entries[0].remark"},
      {{{"list", "weekday"}, {"entries", json::array({json::object(), json{{"program", -1}}})}},
       "entries[1].program"},
  };
  for (const Case& c : cases) {
    Result<std::vector<std::uint8_t>> built = TimerListFromJson(c.in);
    ASSERT_FALSE(built.ok()) << c.in.dump();
    EXPECT_NE(built.error().message.find(c.named), std::string::npos) << built.error().message;
  }
  json tooMany = {{"list", "weekday"}, {"entries", json::array()}};
  for (int i = 0; i < 256; ++i) tooMany["entries"].push_back(json::object());
  EXPECT_FALSE(TimerListFromJson(tooMany).ok());
}

TEST(TimerListJsonTest, CheckWarnsAboutWhatTheConsoleWouldChange) {
  EXPECT_TRUE(CheckTimerList(EncodeTimerList(Sample())).warnings.empty());
  EXPECT_TRUE(CheckTimerList(EncodeTimerList(Sample())).errors.empty());

  TimerList odd = Sample();
  std::swap(odd.entries[0], odd.entries[1]);  // out of order, numbered 2 then 1
  odd.entries[0].command = 77;
  const FileReport report = CheckTimerList(EncodeTimerList(odd));
  EXPECT_TRUE(report.errors.empty());
  std::string all;
  for (const std::string& warning : report.warnings) all += warning + "\n";
  EXPECT_NE(all.find("entry 1: numbered 2"), std::string::npos) << all;
  EXPECT_NE(all.find("entry 1: command 77 has no text"), std::string::npos) << all;
  EXPECT_NE(all.find("entry 2: comes earlier than entry 1"), std::string::npos) << all;

  std::vector<std::uint8_t> bytes = EncodeTimerList(Sample());
  bytes[22 + 2] = 24;      // hour of entry 1
  bytes[22 + 9 + 1] = 40;  // day of entry 2
  const FileReport ranges = CheckTimerList(bytes);
  all.clear();
  for (const std::string& warning : ranges.warnings) all += warning + "\n";
  EXPECT_NE(all.find("entry 1: time 24:30:00"), std::string::npos) << all;
  EXPECT_NE(all.find("entry 2: day 40"), std::string::npos) << all;
  EXPECT_NE(all.find("laid out differently"), std::string::npos) << all;

  bytes.resize(30);
  EXPECT_EQ(CheckTimerList(bytes).errors.size(), 1u);
}

}  // namespace
}  // namespace tavir
