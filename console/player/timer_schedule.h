#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/core/timers/timer_list_file.h"
#include "console/player/player_log.h"

namespace tavir {

// One timer entry placed on a local day.
struct ScheduledEntry {
  std::int64_t at = 0;  // local seconds ordinal (LocalMoment::Ordinal)
  TimerEntry entry;
  std::string list;  // the file it came from, for the log

  bool SameAs(const ScheduledEntry& other) const { return at == other.at && entry == other.entry; }
};

// The timer lists of the "Timer" folder, read once per load. Which list a day follows, first that
// has an entry for it wins alone:
//   1. the temporary month-date list (Month-00.mon), its entries for the day's date;
//   2. the month's list (Month-MM.mon), its entries for the day's date;
//   3. the temporary weekday list (Week-00.wek) when it holds any entry, all of them, every day;
//   4. the weekday's list (Week-01.wek Monday .. Week-07.wek Sunday).
// So a dated entry replaces the weekly routine for that day, and a temporary list replaces its kind.
class TimerSchedule {
 public:
  // Reads every standard list in `timerFolder`; a damaged one is left out with a log line.
  void Load(const std::filesystem::path& timerFolder, PlayerLog& log);
  // For tests and tools: a list as if read from its standard file.
  void SetList(TimerListKind kind, int listNumber, TimerList list);

  bool empty() const;
  // The entries of local day `day`, in time order (entries of one time in list order).
  std::vector<ScheduledEntry> EntriesOn(std::int64_t day) const;

 private:
  std::array<std::optional<TimerList>, 8> weekLists_{};
  std::array<std::optional<TimerList>, 13> monthLists_{};
};

}  // namespace tavir
