/*
 * Fires timer entries against the wall clock, keeping firedThrough_ as the ordinal through which
 * entries have run. Start, reloads and big jumps forward catch up by running only the latest entry
 * at or before now, with its lateness. Ordinary turns run every entry after firedThrough_ up to
 * now. Restart entries are never picked on catch-up and never become lastRun_.
 */
#include "console/player/schedule_runner.h"

#include <algorithm>
#include <string>

#include "console/core/timers/timer_commands.h"

namespace tavir {
namespace {

constexpr std::uint8_t kRestartCommand = 255;

}  // namespace

void ScheduleRunner::Start() {
  const std::int64_t now = clock_.Now().Ordinal();
  lastWall_ = now;
  lastMonotonicMs_ = clock_.MonotonicMs();
  started_ = true;
  CatchUp(now);
}

// Catches up at the later of now and firedThrough_, so after a small step back nothing before
// firedThrough_ is caught up again.
void ScheduleRunner::Reloaded() {
  if (started_) CatchUp(std::max(firedThrough_, clock_.Now().Ordinal()));
}

// Forgets the last run, so the latest entry runs again even if it already ran.
void ScheduleRunner::RestartFromNow() {
  lastRun_.reset();
  Reloaded();
}

void ScheduleRunner::Turn() {
  if (!started_) return;
  const std::int64_t now = clock_.Now().Ordinal();
  const std::uint64_t monotonic = clock_.MonotonicMs();
  const std::int64_t wallStep = now - lastWall_;
  // Rounded to whole seconds: 1499 ms counts 1, 1500 counts 2. The jump is how far the wall step
  // differs from it.
  const auto monotonicStep = static_cast<std::int64_t>((monotonic - lastMonotonicMs_ + 500) / 1000);
  lastWall_ = now;
  lastMonotonicMs_ = monotonic;
  const std::int64_t jump = wallStep - monotonicStep;
  if (jump > kJumpToleranceSeconds || jump < -kJumpToleranceSeconds) {
    log_.Write(LogLevel::Notice, "the clock jumped by " + std::to_string(jump) + " s");
    // A step back more than kLongestStepBackSeconds behind firedThrough_ is caught up like a jump
    // forward. A smaller one fires nothing until the wall clock passes firedThrough_ again.
    if (jump > 0 || now < firedThrough_ - kLongestStepBackSeconds) {
      CatchUp(now);
      return;
    }
    // A small step back: what ran between now and the time already handled stays run.
    return;
  }
  if (now > firedThrough_) {
    FireBetween(firedThrough_, now);
    firedThrough_ = now;
  }
}

std::optional<ScheduledEntry> ScheduleRunner::LatestAtOrBefore(std::int64_t ordinal) const {
  const std::int64_t today = LocalMoment::FromOrdinal(ordinal).day;
  // Searches today and the days before it, kLookBackDays in all, latest entry first.
  for (std::int64_t day = today; day > today - kLookBackDays; --day) {
    const auto entries = schedule_.EntriesOn(day);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (it->at <= ordinal && it->entry.command != kRestartCommand) return *it;
    }
  }
  return std::nullopt;
}

void ScheduleRunner::CatchUp(std::int64_t now) {
  firedThrough_ = now;
  const auto latest = LatestAtOrBefore(now);
  // When lastRun_ is the same entry as the latest, it is not run again, so catching up does not
  // restart what already plays.
  if (!latest || (lastRun_ && lastRun_->SameAs(*latest))) return;
  Run(*latest, now - latest->at);
}

void ScheduleRunner::FireBetween(std::int64_t after, std::int64_t through) {
  const std::int64_t firstDay = LocalMoment::FromOrdinal(after).day;
  const std::int64_t lastDay = LocalMoment::FromOrdinal(through).day;
  for (std::int64_t day = firstDay; day <= lastDay; ++day) {
    for (const ScheduledEntry& entry : schedule_.EntriesOn(day)) {
      // An entry exactly at `after` ran in an earlier turn, so only later entries fire.
      if (entry.at > after && entry.at <= through) Run(entry, 0);
    }
  }
}

void ScheduleRunner::Run(const ScheduledEntry& entry, std::int64_t lateSeconds) {
  const TimerEntry& e = entry.entry;
  const LocalMoment at = LocalMoment::FromOrdinal(entry.at);
  char when[16];
  // Only the time of day goes into the log line.
  std::snprintf(when, sizeof when, "%02d:%02d:%02d", at.second / 3600, at.second / 60 % 60, at.second % 60);
  std::string line = std::string(entry.list) + " " + when + " " +
                     TimerCommandText(TimerCommandShown(e.command)) + " program " +
                     std::to_string(e.program) + (e.sceneProgram ? " (.shw)" : " (.drd)");
  if (lateSeconds > 0) line += ", caught up " + std::to_string(lateSeconds) + " s late";
  log_.Write(LogLevel::Info, line);
  if (e.command != kRestartCommand) lastRun_ = entry;
  target_.RunEntry(entry, lateSeconds);
}

}  // namespace tavir
