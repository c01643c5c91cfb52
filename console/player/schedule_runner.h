#pragma once

#include <cstdint>
#include <optional>

#include "console/player/player_log.h"
#include "console/player/schedule_clock.h"
#include "console/player/timer_schedule.h"

namespace tavir {

// Runs what an entry says; `lateSeconds` is 0 when the entry runs at its time and how long ago its
// time was when it runs to catch up (start-up, a clock jump, a reload).
class ScheduleTarget {
 public:
  virtual ~ScheduleTarget() = default;
  virtual void RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) = 0;
};

// Fires the schedule's entries as the wall clock passes them, once each. At start-up, after a
// reload and after a clock jump it does not fire what it missed: it brings the output to what the
// schedule says holds now, by running the latest entry before now (unless that entry was the last
// one run). A small step back of the wall clock (daylight saving's end, an NTP correction) fires
// nothing until the clock passes again the time already handled, so no entry runs twice.
class ScheduleRunner {
 public:
  // A difference between wall and monotonic time beyond this is a jump, not drift.
  static constexpr std::int64_t kJumpToleranceSeconds = 2;
  // A step back by more than this is a clock set right (a machine without a clock battery that
  // booted in the past's future), after which the schedule starts over from now.
  static constexpr std::int64_t kLongestStepBackSeconds = 3 * 3600;
  // How far back the latest entry is looked for: a month of lists.
  static constexpr int kLookBackDays = 31;

  ScheduleRunner(const TimerSchedule& schedule, ScheduleClock& clock, ScheduleTarget& target, PlayerLog& log)
      : schedule_(schedule), clock_(clock), target_(target), log_(log) {}

  // Start-up: what the schedule says is playing now.
  void Start();
  // One turn of the player's loop.
  void Turn();
  // After the schedule was read again: catch up if it now says something else holds.
  void Reloaded();
  // After a restart entry stopped everything: what the schedule says holds now, run again.
  void RestartFromNow();

  // The latest entry at or before `ordinal` that sets a state (restart entries do not).
  std::optional<ScheduledEntry> LatestAtOrBefore(std::int64_t ordinal) const;

 private:
  void CatchUp(std::int64_t now);
  void FireBetween(std::int64_t after, std::int64_t through);
  void Run(const ScheduledEntry& entry, std::int64_t lateSeconds);

  const TimerSchedule& schedule_;
  ScheduleClock& clock_;
  ScheduleTarget& target_;
  PlayerLog& log_;
  bool started_ = false;
  std::int64_t firedThrough_ = 0;
  std::int64_t lastWall_ = 0;
  std::uint64_t lastMonotonicMs_ = 0;
  std::optional<ScheduledEntry> lastRun_;
};

}  // namespace tavir
