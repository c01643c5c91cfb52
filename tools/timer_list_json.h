#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "tools/show_file_json.h"

namespace tavir {

// Timer-list files (".mon" month-date lists, ".wek" weekday lists) as JSON, texts in UTF-8:
//
// {"kind":"timers","list":"month-date","entries":[
//   {"number":1,"day":2,"time":"08:30:00","command":1,"commandText":"1-播放","program":12,
//    "fileType":"*.SHW","remark":"开场"}]}
//
// "list" is "month-date" or "weekday" (the file's magic and kind byte). "commandText" is written
// for reading only and ignored when building; "kind", "number" (1, 2, ... in order), "day" (0),
// "time" ("00:00:00"), "command" (1), "program" (1), "fileType" ("*.SHW") and "remark" ("") may be
// left out. Building writes exactly what the console writes for such a list.
Result<nlohmann::json> TimerListToJson(std::span<const std::uint8_t> file);
Result<std::vector<std::uint8_t>> TimerListFromJson(const nlohmann::json& json);
// Errors: the console would refuse the file. Warnings: values the console or the box would change
// (a day, time or program out of range, a command without a text, entries not in sorted order,
// numbers not 1, 2, ...), remarks that do not follow one another as the console lays them out.
FileReport CheckTimerList(std::span<const std::uint8_t> file);
// A ".mon" file must hold a month-date list and a ".wek" file a weekday list: the console refuses a
// list's own file of the other kind. Says why not; nothing for a file that fits its name, or one
// that is no timer list at all (CheckTimerList tells that).
std::optional<std::string> TimerListNameMismatch(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> file);

}  // namespace tavir
