/*
 * Drives ScheduleRunner with a fake clock and a target that records, for each entry it runs, the
 * program and how many seconds late it ran. Start runs the entry in force at start-up. Each Turn
 * then runs the entries whose second has come. The tests cover forward and backward clock jumps,
 * reloading a changed schedule, restarting, and restart entries that never run to catch up.
 */
#include "console/player/schedule_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/console/player/fake_schedule_clock.h"

namespace tavir {
namespace {

using testing::At;

// One run as the target saw it; the defaulted == lets a whole list of runs be compared in one
// expectation.
struct Ran {
  int program;
  std::int64_t late;
  bool operator==(const Ran&) const = default;
};

class RecordingTarget final : public ScheduleTarget {
 public:
  std::vector<Ran> ran;
  void RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) override {
    ran.push_back(Ran{entry.entry.program, lateSeconds});
  }
};

// The casts narrow to the entry's field widths without checks, so callers pass values that fit.
TimerEntry Entry(int hour, int minute, int second, int program, std::uint8_t command = 4) {
  TimerEntry entry;
  entry.hour = static_cast<std::uint8_t>(hour);
  entry.minute = static_cast<std::uint8_t>(minute);
  entry.second = static_cast<std::uint8_t>(second);
  entry.program = static_cast<std::uint16_t>(program);
  entry.command = command;
  return entry;
}

// Monday 2026-12-14: program 1 at 10:00:00, program 2 at 10:00:30, a stop (program 3) at 10:01:00;
// Sunday's list ends the week with program 7 at 22:00.
class ScheduleRunnerTest : public ::testing::Test {
 protected:
  ScheduleRunnerTest() {
    schedule.SetList(
        TimerListKind::kWeekday, 1,
        TimerList{TimerListKind::kWeekday, {Entry(10, 0, 0, 1), Entry(10, 0, 30, 2), Entry(10, 1, 0, 3, 3)}});
    schedule.SetList(TimerListKind::kWeekday, 7, TimerList{TimerListKind::kWeekday, {Entry(22, 0, 0, 7)}});
  }
  // Turns once a second for `seconds`.
  void Pass(int seconds) {
    // Advancing before each Turn makes the runner see every second once, as it would when turned
    // once a second.
    for (int i = 0; i < seconds; ++i) {
      clock.Pass(1);
      runner.Turn();
    }
  }

  TimerSchedule schedule;
  // Ten seconds before Monday's first entry, so at start-up only Sunday's entry has passed.
  testing::FakeScheduleClock clock{At(2026, 12, 14, 9, 59, 50)};
  RecordingTarget target;
  std::ostringstream logText;
  PlayerLog log{logText};
  // Declared last because members are built in declaration order, and the runner is built from the
  // schedule, clock, target and log above it.
  ScheduleRunner runner{schedule, clock, target, log};
};

TEST_F(ScheduleRunnerTest, EntriesRunOnceEachAtTheirTime) {
  runner.Start();
  // Sunday 22:00 to Monday 09:59:50 is 2 h + 9 h 59 min 50 s, so program 7 runs 43190 s late.
  ASSERT_EQ(
      target.ran,
      (std::vector<Ran>{{7, At(2026, 12, 14, 9, 59, 50).Ordinal() - At(2026, 12, 13, 22, 0).Ordinal()}}))
      << "start-up follows Sunday's last entry";
  target.ran.clear();
  // Nine seconds reach 09:59:59; the tenth reaches 10:00:00 exactly, and program 1 runs with no
  // lateness.
  Pass(9);
  EXPECT_TRUE(target.ran.empty());
  Pass(1);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{1, 0}})) << "10:00:00";
  Pass(29);
  EXPECT_EQ(target.ran.size(), 1u);
  Pass(1);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{1, 0}, {2, 0}})) << "10:00:30";
  Pass(30);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{1, 0}, {2, 0}, {3, 0}})) << "10:01:00";
  // Monday's list has nothing after 10:01:00, so ten more minutes run nothing.
  Pass(600);
  EXPECT_EQ(target.ran.size(), 3u);
}

TEST_F(ScheduleRunnerTest, StartUpInTheMiddleRunsWhatHoldsThenWithHowLateItIs) {
  struct Case {
    int hour, minute, second;
    std::vector<Ran> expected;
  };
  // Each case starts a fresh runner at that time. At 10:00:45, program 2 runs 15 s late; exactly
  // at 10:00:30 it runs on time. At 10:05:00 the stop runs 240 s after 10:01:00. At 09:00 Sunday's
  // 22:00 entry still holds, 11 h back.
  const Case cases[] = {
      {10, 0, 45, {{2, 15}}},
      {10, 0, 30, {{2, 0}}},
      {10, 5, 0, {{3, 240}}},
      {9, 0, 0, {{7, 11 * 3600}}},
  };
  for (const Case& c : cases) {
    testing::FakeScheduleClock at(At(2026, 12, 14, c.hour, c.minute, c.second));
    RecordingTarget ran;
    ScheduleRunner starting(schedule, at, ran, log);
    starting.Start();
    EXPECT_EQ(ran.ran, c.expected) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST_F(ScheduleRunnerTest, AForwardJumpRunsOnlyWhatHoldsAfterIt) {
  runner.Start();
  target.ran.clear();
  // From 09:59:50, 45 s reaches 10:00:35. Program 1 is passed over, and only program 2, the entry
  // now in force, runs, 5 s late.
  clock.Jump(45);  // 10:00:35, over two entries
  runner.Turn();
  EXPECT_EQ(target.ran, (std::vector<Ran>{{2, 5}}));
  // At 10:00:38 program 2 is still the entry in force.
  clock.Jump(3);
  runner.Turn();
  EXPECT_EQ(target.ran.size(), 1u) << "the entry that already holds is not run again";
  EXPECT_NE(logText.str().find("<5>the clock jumped by 45 s"), std::string::npos) << logText.str();
}

TEST_F(ScheduleRunnerTest, ASmallStepBackRunsNothingTwice) {
  runner.Start();
  Pass(45);  // 10:00:35: programs 1 and 2 ran
  target.ran.clear();
  // One hour back gives 09:00:35. Passing 10:00:00 and 10:00:30 again reruns neither entry, and
  // 3630 s later, at 10:01:05, only the stop has run.
  clock.Jump(-3600);  // the end of summer time
  runner.Turn();
  Pass(3600 + 30);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{3, 0}})) << "only the stop, once, at the second 10:01:00";
}

TEST_F(ScheduleRunnerTest, AClockSetFarBackStartsOverFromNow) {
  runner.Start();
  Pass(45);
  target.ran.clear();
  // From 10:00:35 this lands on 05:00:00, 7 h after Sunday's 22:00, so program 7 runs 25200 s
  // late. Then five hours reach 10:00:00 and program 1 runs on time.
  clock.Jump(-(5 * 3600 + 35));  // 05:00:00 Monday: Sunday's entry holds again
  runner.Turn();
  EXPECT_EQ(target.ran, (std::vector<Ran>{{7, 7 * 3600}}));
  target.ran.clear();
  Pass(5 * 3600);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{1, 0}})) << "and the day runs from there";
}

TEST_F(ScheduleRunnerTest, ReloadRunsOnlyAChangedEntryAndRestartRunsItAgain) {
  // Start-up at 10:00:35 runs program 2, 5 s late.
  clock.Pass(45);
  runner.Start();
  EXPECT_EQ(target.ran, (std::vector<Ran>{{2, 5}}));
  runner.Reloaded();
  EXPECT_EQ(target.ran.size(), 1u) << "the same schedule: nothing runs again";
  // The new 10:00:20 entry for program 9 becomes the entry in force at 10:00:35. Reloaded runs it
  // 15 s late, and RestartFromNow runs it once more with the same lateness.
  schedule.SetList(TimerListKind::kWeekday, 1,
                   TimerList{TimerListKind::kWeekday, {Entry(10, 0, 0, 1), Entry(10, 0, 20, 9)}});
  runner.Reloaded();
  EXPECT_EQ(target.ran.back(), (Ran{9, 15}));
  runner.RestartFromNow();
  EXPECT_EQ(target.ran.back(), (Ran{9, 15}));
  EXPECT_EQ(target.ran.size(), 3u);
}

TEST_F(ScheduleRunnerTest, RestartEntriesRunAtTheirTimeButNeverToCatchUp) {
  // Program 0 with command 255 at 10:00:05 is the restart entry. It runs at its own second, but
  // LatestAtOrBefore skips it and still names program 1.
  schedule.SetList(TimerListKind::kWeekday, 1,
                   TimerList{TimerListKind::kWeekday, {Entry(10, 0, 0, 1), Entry(10, 0, 5, 0, 255)}});
  runner.Start();
  target.ran.clear();
  Pass(15);
  EXPECT_EQ(target.ran, (std::vector<Ran>{{1, 0}, {0, 0}}));
  EXPECT_EQ(runner.LatestAtOrBefore(clock.Now().Ordinal())->entry.program, 1);
}

}  // namespace
}  // namespace tavir
