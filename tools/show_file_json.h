#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "console/core/show/scene_list.h"

namespace tavir {

// Show files as JSON, for scripting shows and inspecting files without the console.
//
// Program: {"kind":"program","magic":"TAVIR-10","universes":2,
//           "steps":[{"number":1,"hold":100,"fade":50,"levels":[[512 ints],[512 ints]]}]}
//   hold and fade in hundredths as the console reads them; one levels array per universe read.
// Scene:   {"kind":"scene","master":255,"levels":[[512 ints]]}  (one or two arrays)

// The kind of file a path names, by its extension: "program" (.shw), "scene" (.dmx), "fixture"
// (.trt, see fixture_file_json.h), "venue" (.ltr) and "group" (.sub) (see venue_file_json.h),
// "showlist" (.sml, see show_list_json.h), or empty.
std::string FileKindOf(const std::filesystem::path& path);

// Refuses JSON that is not an object or whose "kind", when given, is not `kind`.
Status CheckKind(const nlohmann::json& json, const char* kind);

Result<nlohmann::json> ProgramToJson(std::span<const std::uint8_t> file);
Result<nlohmann::json> SceneToJson(std::span<const std::uint8_t> file);

Result<std::vector<std::uint8_t>> ProgramFromJson(const nlohmann::json& json);
Result<std::vector<std::uint8_t>> SceneFromJson(const nlohmann::json& json);

// Everything wrong with a file: errors (the console would refuse or misread it) and warnings
// (it loads, but something is unusual, such as a check word that does not match).
struct FileReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};
FileReport CheckProgram(std::span<const std::uint8_t> file);
FileReport CheckScene(std::span<const std::uint8_t> file);

// A program's scenes and the universes it stores, or what is wrong with the file.
struct ProgramSteps {
  std::vector<SceneStep> steps;
  int universes = 1;
};
Result<ProgramSteps> ReadProgramSteps(std::span<const std::uint8_t> file);

// A few human-readable lines about a program: format, universes, steps, running time.
Result<std::string> SummariseProgram(std::span<const std::uint8_t> file);

}  // namespace tavir
