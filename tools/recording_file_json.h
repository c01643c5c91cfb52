#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/result.h"
#include "tools/show_file_json.h"

namespace tavir {

// Recorded programs (.drd) as JSON:
//   {"kind":"recording","magic":"TAVIR-REC 12","format":"new","universes":2,"framePeriodMs":25,
//    "frames":1200,"blockEntries":6,"fileSize":123456}
// and with a frame number also "frame":N,"levels":[[512 ints] per universe].
Result<nlohmann::json> RecordingToJson(const std::filesystem::path& path, std::optional<std::uint32_t> frame);

// Opens the file and decodes every frame, in order and from every block's start; a recording cut
// short is an error that names the repair.
FileReport CheckRecording(const std::filesystem::path& path);

}  // namespace tavir
