#include "tools/show_file_json.h"

#include <memory>

#include "common/byte_io.h"
#include "console/core/show/program_codec.h"
#include "console/core/show/scene_time.h"
#include "console/core/show/show_data.h"

namespace tavir {
namespace {

using nlohmann::json;

std::string MagicText(ProgramFormat format) {
  return format == ProgramFormat::Old ? kOldProgramMagic : kProgramMagic;
}

json LevelsToJson(const UniverseBuffer& levels) {
  return json(std::vector<int>(levels.begin(), levels.end()));
}

std::string ProblemOf(const ProgramInfo& info) {
  switch (info.status) {
    case ProgramReadStatus::Ok:
      return {};
    case ProgramReadStatus::NotAProgram:
      return "not a program file: it does not start with \"TAVIR-10\" or \"DMX-SHOW\"";
    case ProgramReadStatus::TooManySteps:
      return "the file claims " + std::to_string(info.stepCount) + " steps, more than the " +
             std::to_string(kSceneListCapacity) + " a program can hold";
    case ProgramReadStatus::Damaged:
      return "damaged program file: " + info.problem;
  }
  return "unreadable program file";
}

// Reads a whole program into a freshly allocated list (the tool reads one file per run).
struct ParsedProgram {
  ProgramInfo info;
  std::vector<SceneStep> steps;  // room for what the file can hold, not a whole scene list
};

ParsedProgram Parse(std::span<const std::uint8_t> file) {
  ParsedProgram parsed;
  parsed.info = ParseProgramHeader(file);
  if (parsed.info.status != ProgramReadStatus::Ok) return parsed;
  // Every step needs a 4-byte offset in the table after the header.
  const std::size_t tableRoom = file.size() > kProgramHeaderSize ? (file.size() - kProgramHeaderSize) / 4 : 0;
  parsed.steps.resize(std::min<std::size_t>({parsed.info.stepCount, kSceneListCapacity, tableRoom}));
  parsed.info = ParseProgram(file, kSceneListCapacity, parsed.steps);
  return parsed;
}

// Reads an integer field in [low, high], naming the field in the error.
Result<int> IntField(const json& object, const char* key, int low, int high, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) return Error{where + "." + key + " is missing"};
  if (!it->is_number_integer()) return Error{where + "." + key + " must be an integer"};
  const auto value = it->get<long long>();
  if (value < low || value > high) {
    return Error{where + "." + key + " must be between " + std::to_string(low) + " and " +
                 std::to_string(high)};
  }
  return static_cast<int>(value);
}

Status LevelsFromJson(const json& levels, UniverseBuffer& out, const std::string& where) {
  if (!levels.is_array() || levels.size() != kChannelsPerUniverse) {
    return Error{where + " must be an array of 512 levels"};
  }
  for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
    const json& level = levels[c];
    if (!level.is_number_integer() || level.get<long long>() < 0 || level.get<long long>() > 255) {
      return Error{where + "[" + std::to_string(c) + "] must be an integer from 0 to 255"};
    }
    out[c] = static_cast<std::uint8_t>(level.get<int>());
  }
  return Status::Ok();
}

}  // namespace

Status CheckKind(const json& json_, const char* kind) {
  if (!json_.is_object()) return Error{"the JSON must be an object"};
  auto it = json_.find("kind");
  if (it != json_.end() && *it != kind)
    return Error{std::string("\"kind\" must be \"") + kind + "\" for this file"};
  return Status::Ok();
}

std::string FileKindOf(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".shw") return "program";
  if (extension == ".dmx") return "scene";
  if (extension == ".trt") return "fixture";
  if (extension == ".ltr") return "venue";
  if (extension == ".sub") return "group";
  if (extension == ".sml") return "showlist";
  if (extension == ".mon" || extension == ".wek") return "timers";
  return {};
}

Result<json> ProgramToJson(std::span<const std::uint8_t> file) {
  ParsedProgram parsed = Parse(file);
  if (parsed.info.status != ProgramReadStatus::Ok) return Error{ProblemOf(parsed.info)};
  const int universes = std::min(parsed.info.universes(), static_cast<int>(kSceneUniverses));
  json steps = json::array();
  for (std::size_t i = 0; i < parsed.info.stepCount; ++i) {
    const SceneStep& step = parsed.steps[i];
    json levels = json::array();
    for (int u = 0; u < universes; ++u) levels.push_back(LevelsToJson(step.levels[u]));
    steps.push_back(
        {{"number", step.stepNumber}, {"hold", step.holdTime}, {"fade", step.fadeTime}, {"levels", levels}});
  }
  return json{{"kind", "program"},
              {"magic", MagicText(parsed.info.format)},
              {"universes", parsed.info.universes()},
              {"steps", steps}};
}

Result<json> SceneToJson(std::span<const std::uint8_t> file) {
  FileReport report = CheckScene(file);
  if (!report.errors.empty()) return Error{report.errors.front()};
  const int universes = file.size() == kSceneFileMaxSize ? 2 : 1;
  std::array<std::uint8_t, 2 * kChannelsPerUniverse> levels{};
  std::uint8_t master = 0;
  ApplyScene(file, levels, master);
  json arrays = json::array();
  for (int u = 0; u < universes; ++u) {
    const auto* first = levels.data() + u * kChannelsPerUniverse;
    arrays.push_back(std::vector<int>(first, first + kChannelsPerUniverse));
  }
  return json{{"kind", "scene"}, {"master", master}, {"levels", arrays}};
}

Result<std::vector<std::uint8_t>> ProgramFromJson(const json& program) {
  if (Status kind = CheckKind(program, "program"); !kind.ok()) return Error{kind.message()};
  auto universes = IntField(program, "universes", 1, 2, "program");
  if (!universes.ok()) return universes.error();
  auto steps = program.find("steps");
  if (steps == program.end() || !steps->is_array()) return Error{"program.steps must be an array"};
  if (steps->size() > kSceneListCapacity) {
    return Error{"a program holds at most " + std::to_string(kSceneListCapacity) + " steps"};
  }
  auto list = std::make_unique<SceneList>();
  for (std::size_t i = 0; i < steps->size(); ++i) {
    const json& step = (*steps)[i];
    const std::string where = "steps[" + std::to_string(i) + "]";
    if (!step.is_object()) return Error{where + " must be an object"};
    auto hold = IntField(step, "hold", 0, 65535, where);
    if (!hold.ok()) return hold.error();
    auto fade = IntField(step, "fade", 0, 65535, where);
    if (!fade.ok()) return fade.error();
    auto levels = step.find("levels");
    if (levels == step.end() || !levels->is_array() ||
        levels->size() != static_cast<std::size_t>(universes.value())) {
      return Error{where + ".levels must hold one array per universe (" + std::to_string(universes.value()) +
                   ")"};
    }
    SceneStep& target = list->steps[i];
    target.holdTime = static_cast<std::uint16_t>(hold.value());
    target.fadeTime = static_cast<std::uint16_t>(fade.value());
    for (int u = 0; u < universes.value(); ++u) {
      Status read =
          LevelsFromJson((*levels)[u], target.levels[u], where + ".levels[" + std::to_string(u) + "]");
      if (!read.ok()) return Error{read.message()};
    }
  }
  return EncodeProgram(std::span<const SceneStep>(list->steps.data(), steps->size()), universes.value());
}

Result<std::vector<std::uint8_t>> SceneFromJson(const json& scene) {
  if (Status kind = CheckKind(scene, "scene"); !kind.ok()) return Error{kind.message()};
  auto master = IntField(scene, "master", 0, 255, "scene");
  if (!master.ok()) return master.error();
  auto levels = scene.find("levels");
  if (levels == scene.end() || !levels->is_array() || levels->empty() || levels->size() > kSceneUniverses) {
    return Error{"scene.levels must hold one or two arrays of 512 levels"};
  }
  std::array<UniverseBuffer, kSceneUniverses> universes{};
  for (std::size_t u = 0; u < levels->size(); ++u) {
    Status read = LevelsFromJson((*levels)[u], universes[u], "scene.levels[" + std::to_string(u) + "]");
    if (!read.ok()) return Error{read.message()};
  }
  return EncodeScene(universes[0], universes[1], static_cast<std::uint8_t>(master.value()),
                     static_cast<int>(levels->size()));
}

FileReport CheckProgram(std::span<const std::uint8_t> file) {
  FileReport report;
  ParsedProgram parsed = Parse(file);
  const ProgramInfo& info = parsed.info;
  if (info.status != ProgramReadStatus::Ok) {
    report.errors.push_back(ProblemOf(info));
    return report;
  }
  if (info.universes() == 0) {
    report.errors.push_back("the header stores " + std::to_string(info.channels) +
                            " channels, less than one universe");
  } else if (info.channels % kChannelsPerUniverse != 0 || info.universes() > 2) {
    report.warnings.push_back("the header stores " + std::to_string(info.channels) +
                              " channels; the console reads the first two whole universes only");
  }
  if (info.stepCount > kDefaultMaxStep) {
    report.warnings.push_back(std::to_string(info.stepCount) +
                              " steps: the console opens this only with MAX_STEP of " +
                              std::to_string(info.stepCount) + " or more");
  }
  // Check words are not needed to read a file, but a mismatch hints at a damaged or foreign writer.
  ByteReader in(file);
  std::uint16_t word = 0;
  std::uint8_t flag = 0;
  (void)in.Seek(12);
  (void)in.ReadU16(word);
  (void)in.ReadU8(flag);
  if (word != 0 || flag != 1) report.warnings.push_back("unusual reserved header fields");
  (void)in.ReadU16(word);
  if (word != static_cast<std::uint16_t>(info.stepCount + info.channels + 1)) {
    report.warnings.push_back("the header check word does not match");
  }
  for (std::size_t i = 0; i < info.stepCount; ++i) {
    const SceneStep& step = parsed.steps[i];
    std::uint32_t offset = 0;
    (void)in.Seek(kProgramHeaderSize + 4 * i);
    (void)in.ReadU32(offset);
    ByteReader head(file);
    std::uint16_t number = 0;
    std::uint16_t hold = 0;
    std::uint16_t fade = 0;
    std::uint16_t check = 0;
    (void)head.Seek(offset + 2);
    (void)(head.ReadU16(number) && head.ReadU16(hold) && head.ReadU16(fade) && head.ReadU16(check));
    const std::string name = "step " + std::to_string(i + 1);
    if (check != static_cast<std::uint16_t>(number + hold + fade))
      report.warnings.push_back(name + ": check word does not match");
    if (step.stepNumber != i + 1)
      report.warnings.push_back(name + ": stored step number is " + std::to_string(step.stepNumber));
  }
  return report;
}

FileReport CheckScene(std::span<const std::uint8_t> file) {
  FileReport report;
  if (file.size() != 1 + kChannelsPerUniverse && file.size() != kSceneFileMaxSize) {
    report.errors.push_back(
        "a scene file holds 513 or 1025 bytes (master and one or two universes); this one holds " +
        std::to_string(file.size()));
  }
  return report;
}

Result<ProgramSteps> ReadProgramSteps(std::span<const std::uint8_t> file) {
  ParsedProgram parsed = Parse(file);
  if (parsed.info.status != ProgramReadStatus::Ok) return Error{ProblemOf(parsed.info)};
  parsed.steps.resize(parsed.info.stepCount);
  return ProgramSteps{std::move(parsed.steps), parsed.info.universes()};
}

Result<std::string> SummariseProgram(std::span<const std::uint8_t> file) {
  ParsedProgram parsed = Parse(file);
  if (parsed.info.status != ProgramReadStatus::Ok) return Error{ProblemOf(parsed.info)};
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < parsed.info.stepCount; ++i) {
    total += parsed.steps[i].holdTime + parsed.steps[i].fadeTime;
  }
  std::string text = "format:    " + MagicText(parsed.info.format) + "\n";
  text += "universes: " + std::to_string(parsed.info.universes()) + "\n";
  text += "steps:     " + std::to_string(parsed.info.stepCount) + "\n";
  text += "duration:  " + FormatTimePoint(total) + " (one pass, fades and holds)\n";
  return text;
}

}  // namespace tavir
