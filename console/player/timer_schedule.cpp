/*
 * Reads the weekday and month-date timer lists from their standard file names into fixed slots,
 * and turns them into the time-ordered entries of one local day. Load fills every slot from its
 * file, and a missing or damaged file leaves the slot empty. SetList replaces one slot directly.
 * EntriesOn tries the lists in priority order, takes only the first that yields an entry for the
 * day, and stamps each entry with its ordinal second and the file name it came from.
 */
#include "console/player/timer_schedule.h"

#include <algorithm>

#include "common/file_io.h"
#include "console/player/schedule_clock.h"

namespace tavir {
namespace {

// A missing file is dropped silently. A file that fails to decode, decodes as the other kind, or
// does not read cleanly is dropped with an error line. Either way the slot ends up empty.
std::optional<TimerList> ReadList(const std::filesystem::path& path, TimerListKind kind, PlayerLog& log) {
  const CappedFile file = ReadCappedFile(path, kMaxTimerFileBytes);
  if (file.outcome == CappedFile::Outcome::kMissing) return std::nullopt;
  if (file.outcome == CappedFile::Outcome::kRead) {
    Result<TimerList> list = DecodeTimerList(file.bytes);
    if (list && list.value().kind == kind) return std::move(list).value();
  }
  log.Write(LogLevel::Error, "schedule " + path.string() + " is damaged and left out");
  return std::nullopt;
}

int SecondOfDay(const TimerEntry& entry) {
  // Out-of-range fields come from other writers; the boxes read them as 0, so do we.
  const int hour = entry.hour < 24 ? entry.hour : 0;
  const int minute = entry.minute < 60 ? entry.minute : 0;
  const int second = entry.second < 60 ? entry.second : 0;
  // An entry stored as 25:30:00 thus lands at second 1800, the same as 00:30:00.
  return hour * 3600 + minute * 60 + second;
}

// With monthDay set, only entries whose day field equals it are taken; without it every entry is
// taken. Day 3 at 08:00:00 gives at = 3 * kSecondsPerDay + 28800.
void AddEntries(const TimerList& list, std::int64_t day, std::optional<int> monthDay, const std::string& name,
                std::vector<ScheduledEntry>& out) {
  for (const TimerEntry& entry : list.entries) {
    if (monthDay && entry.day != *monthDay) continue;
    out.push_back(ScheduledEntry{day * kSecondsPerDay + SecondOfDay(entry), entry, name});
  }
}

}  // namespace

void TimerSchedule::Load(const std::filesystem::path& timerFolder, PlayerLog& log) {
  // Slot 0 holds the temporary list of each kind; the other slots are numbered as their files are.
  for (int n = 0; n < static_cast<int>(weekLists_.size()); ++n) {
    weekLists_[n] = ReadList(timerFolder / StandardTimerFileName(TimerListKind::kWeekday, n),
                             TimerListKind::kWeekday, log);
  }
  for (int n = 0; n < static_cast<int>(monthLists_.size()); ++n) {
    monthLists_[n] = ReadList(timerFolder / StandardTimerFileName(TimerListKind::kMonthDate, n),
                              TimerListKind::kMonthDate, log);
  }
}

void TimerSchedule::SetList(TimerListKind kind, int listNumber, TimerList list) {
  if (kind == TimerListKind::kWeekday) {
    weekLists_.at(static_cast<std::size_t>(listNumber)) = std::move(list);
  } else {
    monthLists_.at(static_cast<std::size_t>(listNumber)) = std::move(list);
  }
}

bool TimerSchedule::empty() const {
  const auto none = [](const auto& lists) {
    return std::all_of(lists.begin(), lists.end(), [](const auto& l) { return !l || l->entries.empty(); });
  };
  return none(weekLists_) && none(monthLists_);
}

std::vector<ScheduledEntry> TimerSchedule::EntriesOn(std::int64_t day) const {
  const LocalDate date = DateOf(day);
  std::vector<ScheduledEntry> out;
  const auto tryList = [&](const std::optional<TimerList>& list, TimerListKind kind, int number, bool dated) {
    // A list that is present but has no entry for this date leaves out empty, so the next list is
    // still tried. Once one list has added entries, every later list is skipped.
    if (!out.empty() || !list) return;
    AddEntries(*list, day, dated ? std::optional<int>(date.monthDay) : std::nullopt,
               StandardTimerFileName(kind, number), out);
  };
  tryList(monthLists_[0], TimerListKind::kMonthDate, 0, true);
  tryList(monthLists_[static_cast<std::size_t>(date.month)], TimerListKind::kMonthDate, date.month, true);
  tryList(weekLists_[0], TimerListKind::kWeekday, 0, false);
  tryList(weekLists_[static_cast<std::size_t>(date.weekday)], TimerListKind::kWeekday, date.weekday, false);
  // The sort is stable, so entries that share a second keep their order in the file.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  return out;
}

}  // namespace tavir
