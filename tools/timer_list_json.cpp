#include "tools/timer_list_json.h"

#include <cstdio>
#include <string>

#include "console/core/timers/timer_commands.h"
#include "console/core/timers/timer_list_file.h"

namespace tavir {
namespace {

using nlohmann::json;

constexpr const char* kMonthDate = "month-date";
constexpr const char* kWeekday = "weekday";
constexpr const char* kSceneProgram = "*.SHW";
constexpr const char* kRecordedProgram = "*.DRD";

std::string TimeText(const TimerEntry& entry) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", entry.hour, entry.minute, entry.second);
  return text;
}

// "h:m:s" with each part a byte (a file may hold any byte there).
bool ParseTime(const std::string& text, TimerEntry& entry) {
  unsigned h = 0, m = 0, s = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%3u:%3u:%3u%c", &h, &m, &s, &tail) != 3) return false;
  if (h > 255 || m > 255 || s > 255) return false;
  entry.hour = static_cast<std::uint8_t>(h);
  entry.minute = static_cast<std::uint8_t>(m);
  entry.second = static_cast<std::uint8_t>(s);
  return true;
}

Result<int> IntIn(const json& in, const char* name, int fallback, int min, int max,
                  const std::string& where) {
  auto it = in.find(name);
  if (it == in.end()) return fallback;
  if (!it->is_number_integer() || *it < min || *it > max)
    return Error{where + "." + name + " must be a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max)};
  return it->get<int>();
}

Result<TimerEntry> EntryFromJson(const json& in, std::size_t index) {
  const std::string where = "entries[" + std::to_string(index) + "]";
  if (!in.is_object()) return Error{where + " must be an object"};
  TimerEntry entry;
  struct ByteField {
    const char* name;
    std::uint8_t TimerEntry::*field;
    int fallback;
  };
  const ByteField fields[] = {{"number", &TimerEntry::number, static_cast<int>(index + 1)},
                              {"day", &TimerEntry::day, 0},
                              {"command", &TimerEntry::command, kDefaultTimerCommand}};
  for (const ByteField& f : fields) {
    Result<int> value = IntIn(in, f.name, f.fallback, 0, 255, where);
    if (!value) return value.error();
    entry.*f.field = static_cast<std::uint8_t>(value.value());
  }
  Result<int> program = IntIn(in, "program", 1, 0, 65535, where);
  if (!program) return program.error();
  entry.program = static_cast<std::uint16_t>(program.value());
  if (auto time = in.find("time"); time != in.end()) {
    if (!time->is_string() || !ParseTime(time->get<std::string>(), entry))
      return Error{where + ".time must be a text \"hh:mm:ss\""};
  }
  if (auto type = in.find("fileType"); type != in.end()) {
    if (*type == kSceneProgram) {
      entry.sceneProgram = true;
    } else if (*type == kRecordedProgram) {
      entry.sceneProgram = false;
    } else {
      return Error{where + ".fileType must be \"*.SHW\" or \"*.DRD\""};
    }
  }
  if (auto remark = in.find("remark"); remark != in.end()) {
    if (!remark->is_string()) return Error{where + ".remark must be a text"};
    entry.remark = remark->get<std::string>();
  }
  return entry;
}

}  // namespace

Result<json> TimerListToJson(std::span<const std::uint8_t> file) {
  Result<TimerList> list = DecodeTimerList(file);
  if (!list) return Error{"damaged timer list (wrong magic or kind, or a table outside the file)"};
  json entries = json::array();
  for (const TimerEntry& entry : list.value().entries) {
    entries.push_back({{"number", entry.number},
                       {"day", entry.day},
                       {"time", TimeText(entry)},
                       {"command", entry.command},
                       {"commandText", TimerCommandText(entry.command)},
                       {"program", entry.program},
                       {"fileType", entry.sceneProgram ? kSceneProgram : kRecordedProgram},
                       {"remark", entry.remark}});
  }
  return json{{"kind", "timers"},
              {"list", list.value().kind == TimerListKind::kMonthDate ? kMonthDate : kWeekday},
              {"entries", entries}};
}

Result<std::vector<std::uint8_t>> TimerListFromJson(const json& in) {
  if (Status kind = CheckKind(in, "timers"); !kind) return Error{kind.message()};
  TimerList list;
  auto kind = in.find("list");
  if (kind != in.end() && *kind == kMonthDate) {
    list.kind = TimerListKind::kMonthDate;
  } else if (kind != in.end() && *kind == kWeekday) {
    list.kind = TimerListKind::kWeekday;
  } else {
    return Error{"list must be \"month-date\" or \"weekday\""};
  }
  auto entries = in.find("entries");
  if (entries == in.end() || !entries->is_array() || entries->size() > kMaxTimerEntries)
    return Error{"entries must be an array of at most 255 entries"};
  for (std::size_t i = 0; i < entries->size(); ++i) {
    Result<TimerEntry> entry = EntryFromJson((*entries)[i], i);
    if (!entry) return entry.error();
    list.entries.push_back(std::move(entry).value());
  }
  return EncodeTimerList(list);
}

FileReport CheckTimerList(std::span<const std::uint8_t> file) {
  FileReport report;
  Result<TimerList> list = DecodeTimerList(file);
  if (!list) {
    report.errors.push_back(
        "damaged timer list: wrong magic or kind byte, 256 entries or more, or a table or remark outside the "
        "file");
    return report;
  }
  const TimerListKind kind = list.value().kind;
  const std::vector<TimerEntry>& entries = list.value().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TimerEntry& entry = entries[i];
    const std::string name = "entry " + std::to_string(i + 1);
    auto warn = [&](const std::string& what) { report.warnings.push_back(name + ": " + what); };
    if (entry.number != i + 1)
      warn("numbered " + std::to_string(entry.number) + " (press sort before saving)");
    if (kind == TimerListKind::kMonthDate && (entry.day < 1 || entry.day > 31))
      warn("day " + std::to_string(entry.day) + " is not a day of the month (the console writes 1)");
    if (kind == TimerListKind::kWeekday && entry.day != 0)
      warn("day " + std::to_string(entry.day) + " in a weekday list (the console writes 0)");
    if (entry.hour > 23 || entry.minute > 59 || entry.second > 59)
      warn("time " + TimeText(entry) + " is not a time of day (the console writes 0 for the bad parts)");
    if (entry.command == 0) {
      warn("command 0 shows as \"" + TimerCommandText(0) + "\" (the console writes " +
           std::to_string(TimerCommandShown(0)) + ")");
    } else if (!TimerCommandIndex(entry.command)) {
      warn("command " + std::to_string(entry.command) + " has no text in the console");
    }
    if (entry.program > kMaxTimerProgram)
      warn("program " + std::to_string(entry.program) + " is above 999 (the console writes 0)");
    if (i > 0 && TimerSortKey(kind, entry) < TimerSortKey(kind, entries[i - 1]))
      warn("comes earlier than entry " + std::to_string(i) + " (press sort before saving)");
  }
  if (EncodeTimerList(list.value()) != std::vector<std::uint8_t>(file.begin(), file.end()))
    report.warnings.push_back(
        "laid out differently from what the console writes (saving it again rewrites it)");
  return report;
}

std::optional<std::string> TimerListNameMismatch(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> file) {
  Result<TimerList> list = DecodeTimerList(file);
  if (!list) return std::nullopt;
  const TimerListKind kind = list.value().kind;
  const std::string wanted = "." + std::string(TimerExtension(kind));
  if (path.extension() == wanted) return std::nullopt;
  const std::string other = kind == TimerListKind::kMonthDate ? kWeekday : kMonthDate;
  return std::string("a ") + (kind == TimerListKind::kMonthDate ? kMonthDate : kWeekday) + " list in a " +
         path.extension().string() + " file: the console opens it as a " + other +
         " list and refuses it (name it " + wanted + ")";
}

}  // namespace tavir
