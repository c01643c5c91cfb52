#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "common/fixture_type.h"
#include "common/result.h"
#include "tools/show_file_json.h"

namespace tavir {

// Fixture library files (".trt") as JSON: the record's fields under their own names, texts as
// UTF-8, values as the file holds them (a kind of 7 or a count of 0 is kept, not corrected).
//
// {"magic":"LIB-TRT","version":"V1.0","kind":0,"channelCount":8,"rgbEnabled":1,
//  "redChannel":2,"greenChannel":3,"blueChannel":4,"xChannel":5,"yChannel":6,
//  "xFineChannel":7,"yFineChannel":8,"channelIcons":[40 codes],"channelDescriptions":[40 texts],
//  "manufacturer":"...","name":"...","iconName":"..."}
//
// Building needs every field except "magic" and "version" (the writer always writes "LIB-TRT"
// and "V1.0"; when given they must be exactly these). "kind" here is the fixture's kind, not a
// file kind: the file kind always comes from the extension.

nlohmann::json FixtureToJson(const FixtureType& fixture);
Result<FixtureType> FixtureFromJson(const nlohmann::json& json);

// The file's bytes to JSON and back.
Result<nlohmann::json> FixtureLibraryToJson(std::span<const std::uint8_t> file);
Result<std::vector<std::uint8_t>> FixtureLibraryFromJson(const nlohmann::json& json);

// Errors: the file cannot be read (the reader's own message). Warnings: it reads, but the console
// or the editor would find something odd (a kind without a name, a count outside 1..40, a channel
// number beyond the count, an unknown icon code on a real channel).
FileReport CheckFixtureLibrary(std::span<const std::uint8_t> file);

}  // namespace tavir
