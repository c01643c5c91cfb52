/*
 * Tests the calendar helpers and TimerSchedule, which holds weekday and month-date timer lists and
 * gives the entries that fall on a day. A day takes its entries from the first list that has any
 * for it; the second test checks that order. Entries are placed at their second on that day and
 * sorted by time. Load reads the list files from a folder, and a damaged or mismatched file is
 * left out with a log line.
 */
#include "console/player/timer_schedule.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/file_io.h"
#include "tests/console/player/fake_schedule_clock.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

// `day` is the day of the month for month-date entries; weekday entries leave it 0.
TimerEntry Entry(int hour, int minute, int program, std::uint8_t day = 0, std::uint8_t command = 1) {
  TimerEntry entry;
  entry.day = day;
  entry.hour = static_cast<std::uint8_t>(hour);
  entry.minute = static_cast<std::uint8_t>(minute);
  entry.program = static_cast<std::uint16_t>(program);
  entry.command = command;
  return entry;
}

TimerList Week(std::vector<TimerEntry> entries) {
  return TimerList{TimerListKind::kWeekday, std::move(entries)};
}
TimerList Month(std::vector<TimerEntry> entries) {
  return TimerList{TimerListKind::kMonthDate, std::move(entries)};
}

// Reduces EntriesOn to program numbers so that a whole day compares in one expectation.
std::vector<int> ProgramsOn(const TimerSchedule& schedule, std::int64_t day) {
  std::vector<int> programs;
  for (const auto& entry : schedule.EntriesOn(day)) programs.push_back(entry.entry.program);
  return programs;
}

TEST(LocalCalendar, KnowsWeekdaysAndMonths) {
  // 2026-12-14 is a Monday; 2027-01-03 a Sunday.
  const LocalDate monday = DateOf(DayOf(2026, 12, 14));
  // Weekdays run from 1 for Monday to 7 for Sunday, as the Sunday check below confirms.
  EXPECT_EQ(monday.weekday, 1);
  EXPECT_EQ(monday.month, 12);
  EXPECT_EQ(monday.monthDay, 14);
  EXPECT_EQ(DateOf(DayOf(2027, 1, 3)).weekday, 7);
  // One second before midnight is the previous day's last second, 86399.
  EXPECT_EQ(LocalMoment::FromOrdinal(testing::At(2026, 12, 14, 0, 0).Ordinal() - 1).second, 86399);
}

TEST(TimerSchedule, ADayFollowsTheFirstListThatHasEntriesForIt) {
  const std::int64_t monday14 = DayOf(2026, 12, 14);
  const std::int64_t tuesday15 = DayOf(2026, 12, 15);
  const std::int64_t wednesday16 = DayOf(2026, 12, 16);
  TimerSchedule schedule;
  // Weekday lists 1 to 3 cover Monday to Wednesday. Month list 12 has an entry dated the 15th, and
  // the temporary month-date list 0 has one dated the 16th.
  schedule.SetList(TimerListKind::kWeekday, 1, Week({Entry(8, 0, 1)}));
  schedule.SetList(TimerListKind::kWeekday, 2, Week({Entry(8, 0, 2)}));
  schedule.SetList(TimerListKind::kWeekday, 3, Week({Entry(8, 0, 3)}));
  schedule.SetList(TimerListKind::kMonthDate, 12, Month({Entry(9, 0, 12, 15)}));
  schedule.SetList(TimerListKind::kMonthDate, 0, Month({Entry(10, 0, 100, 16)}));
  EXPECT_EQ(ProgramsOn(schedule, monday14), std::vector<int>{1}) << "the weekday's list";
  EXPECT_EQ(ProgramsOn(schedule, tuesday15), std::vector<int>{12})
      << "the month's dated entry replaces the weekday";
  EXPECT_EQ(ProgramsOn(schedule, wednesday16), std::vector<int>{100})
      << "the temporary month-date list first";
  // Temporary weekday list 0 now beats Monday's own list, but not a month's dated entry. The order
  // is: dated entries, then the temporary weekday list, then the day's own weekday list.
  schedule.SetList(TimerListKind::kWeekday, 0, Week({Entry(7, 0, 50), Entry(6, 0, 51)}));
  // Results are sorted by time rather than by list order, so 06:00 comes before 07:00.
  EXPECT_EQ(ProgramsOn(schedule, monday14), (std::vector<int>{51, 50}))
      << "the temporary weekday list, by time";
  EXPECT_EQ(ProgramsOn(schedule, tuesday15), std::vector<int>{12}) << "dated entries still come first";
}

TEST(TimerSchedule, EntriesArePlacedOnTheirDayAtTheirTime) {
  TimerSchedule schedule;
  schedule.SetList(TimerListKind::kWeekday, 1, Week({Entry(20, 30, 1), Entry(25, 0, 2)}));
  const auto entries = schedule.EntriesOn(DayOf(2026, 12, 14));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].at, testing::At(2026, 12, 14, 0, 0).Ordinal()) << "an hour out of range reads as 0";
  EXPECT_EQ(entries[1].at, testing::At(2026, 12, 14, 20, 30).Ordinal());
  // Each placed entry names the file of its list, here weekday list 1.
  EXPECT_EQ(entries[1].list, "Week-01.wek");
}

TEST(TimerSchedule, DamagedListsAreLeftOutWithALogLineAndTheRestIsRead) {
  testing::TempDir folder;
  const TimerList monday = Week({Entry(8, 0, 1)});
  ASSERT_TRUE(
      WriteFileAtomically(folder / "Week-01.wek", std::span<const std::uint8_t>(EncodeTimerList(monday)))
          .ok());
  auto damaged = EncodeTimerList(Week({Entry(8, 0, 2)}));
  damaged.resize(damaged.size() - 3);  // its table runs past the end
  ASSERT_TRUE(WriteFileAtomically(folder / "Week-02.wek", std::span<const std::uint8_t>(damaged)).ok());
  // A month-date file under a weekday list's name is not that list.
  ASSERT_TRUE(WriteFileAtomically(folder / "Week-03.wek",
                                  std::span<const std::uint8_t>(EncodeTimerList(Month({Entry(8, 0, 3, 16)}))))
                  .ok());
  std::ostringstream out;
  PlayerLog log(out);
  TimerSchedule schedule;
  // Load carries on past bad files. Monday comes from the good file, while the truncated Tuesday
  // file and the month-date file under Wednesday's weekday name leave their days empty.
  schedule.Load(folder.path(), log);
  EXPECT_EQ(ProgramsOn(schedule, DayOf(2026, 12, 14)), std::vector<int>{1});
  EXPECT_TRUE(ProgramsOn(schedule, DayOf(2026, 12, 15)).empty());
  EXPECT_TRUE(ProgramsOn(schedule, DayOf(2026, 12, 16)).empty());
  const std::string text = out.str();
  // The log line gives the damaged file's full path.
  EXPECT_NE(text.find("<3>schedule " + (folder / "Week-02.wek").string() + " is damaged"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Week-03.wek is damaged"), std::string::npos) << text;
  // A file that reads well produces no log line at all.
  EXPECT_EQ(text.find("Week-01.wek"), std::string::npos) << text;
}

}  // namespace
}  // namespace tavir
