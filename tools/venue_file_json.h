#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "common/result.h"
#include "tools/show_file_json.h"

namespace tavir {

// Venue files (".ltr") as JSON, fixtures by the record's field names, texts in UTF-8:
//
// {"magic":"LOACTION-LTR","version":"V1.0","patchedCount":1,"fixtures":[
//   {"used":1,"number":1,"libraryName":"Spot","universe":0,"startAddress":1,
//    "fixture":{the fixture library record's fields, as tavir-file writes them for ".trt"}}]}
//
// Building needs "fixtures"; "magic", "version" and "patchedCount" may be left out (when given,
// they must be what is written) and so may each record's "used" (always 1).
Result<nlohmann::json> VenueToJson(std::span<const std::uint8_t> file);
Result<std::vector<std::uint8_t>> VenueFromJson(const nlohmann::json& json);
// Errors: the console would refuse the file. Warnings: fixtures that overlap or run past channel 512,
// a number given twice.
FileReport CheckVenue(std::span<const std::uint8_t> file);

// Channel group files (".sub") as JSON: {"groupLevel":200,"groupSelection":[512 ticks, 0 or 1]}.
Result<nlohmann::json> GroupToJson(std::span<const std::uint8_t> file);
Result<std::vector<std::uint8_t>> GroupFromJson(const nlohmann::json& json);
FileReport CheckGroup(std::span<const std::uint8_t> file);

}  // namespace tavir
