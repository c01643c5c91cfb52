#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "common/result.h"
#include "tools/show_file_json.h"

namespace tavir {

// Show-list files (".sml") as JSON, the 20 rows in order, texts in UTF-8:
//
// {"kind":"showlist","magic":"SHOWLIST","rows":[
//   {"row":1,"programName":"Opening","timerText":"","songName":"Overture","songLength":"03:25",
//    "songPath":"/music/Overture.mp3"}, ... 20 rows]}
//
// Building needs "rows" with exactly 20 objects; "kind", "magic" and each row's "row" may be left
// out (when given they must be what is written) and so may any text (empty).
Result<nlohmann::json> ShowListToJson(std::span<const std::uint8_t> file);
Result<std::vector<std::uint8_t>> ShowListFromJson(const nlohmann::json& json);
// Errors: the console would refuse the file. Warnings: a program name the console does not look
// up, a timer text (emptied on loading), a song path without a name or the other way round, bytes
// after the last row.
FileReport CheckShowList(std::span<const std::uint8_t> file);

}  // namespace tavir
