// tavir-file: inspect, check and build the console's show files and fixture libraries from the
// command line.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/drd/drd_reader.h"
#include "common/file_io.h"
#include "console/core/recording/program_render.h"
#include "console/core/recording/rec_play_time.h"
#include "tools/recording_file_json.h"
#include "tools/export_workbook_command.h"
#include "tools/fixture_file_json.h"
#include "tools/import_qxf_command.h"
#include "tools/show_file_json.h"
#include "tools/show_list_json.h"
#include "tools/timer_list_json.h"
#include "tools/venue_file_json.h"

namespace {

using tavir::Error;
using tavir::Result;

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;
// Show files are a few megabytes; JSON of a full program is about 13 MB.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxJsonBytes = 256u * 1024 * 1024;

constexpr const char* kUsage =
    "usage: tavir-file COMMAND FILE\n"
    "\n"
    "  dump FILE      print a program (.shw), scene (.dmx), fixture library (.trt), venue (.ltr),\n"
    "                 channel group (.sub), show list (.sml) or timer list (.mon, .wek) as JSON\n"
    "  build OUT      read such JSON on standard input and write OUT (.shw, .dmx, .trt, .ltr, .sub,\n"
    "                 .sml, .mon, .wek)\n"
    "  check FILE     exit 0 when FILE is sound, else print what is wrong and exit 1\n"
    "  summary FILE   print the format, universes, step count and running time of a program\n"
    "  export PROGRAM.shw OUT.xlsx\n"
    "                 write the program as a workbook the console's Excel import reads; a second\n"
    "                 universe goes to OUT_U2.xlsx beside it\n"
    "  import-qxf DEFINITION.qxf|FOLDER OUT_FOLDER [--mode NAME]\n"
    "                 write a fixture library (.trt) per mode of each QLC+ fixture definition and\n"
    "                 print the report as JSON\n"
    "\n"
    "Recorded programs (.drd):\n"
    "  dump FILE.drd [--frame N]  the header as JSON, with --frame also frame N's levels\n"
    "  check FILE.drd             decode every frame; exit 0 when sound\n"
    "  repair FILE.drd            cut a recording that never finished back to its last checkpoint\n"
    "  render PROGRAM.shw OUT.drd [--rate 40] [--new-format] [--loops 1]\n"
    "                             play the program through the console's playback engine on a\n"
    "                             simulated clock and record what it sends into OUT.drd, as a live\n"
    "                             recording would, far faster than real time. --rate: frames per\n"
    "                             second (1, 2, 10, 20, 25, 40 or 50); --new-format: with the frame\n"
    "                             table; --loops: passes through the program (1..10000), each with\n"
    "                             its last scene's hold\n"
    "\n"
    "Program JSON: {\"kind\":\"program\",\"magic\":\"TAVIR-10\",\"universes\":2,\"steps\":[\n"
    "  {\"number\":1,\"hold\":100,\"fade\":50,\"levels\":[[512 levels],[512 levels]]}]}\n"
    "  hold and fade in hundredths of a second; one levels array per universe.\n"
    "Scene JSON:   {\"kind\":\"scene\",\"master\":255,\"levels\":[[512 levels]]} (one or two arrays)\n"
    "Fixture JSON: the library record's fields by name, texts in UTF-8:\n"
    "  {\"kind\":0,\"channelCount\":8,\"rgbEnabled\":1,\"redChannel\":2,\"greenChannel\":3,\n"
    "   \"blueChannel\":4,\"xChannel\":5,\"yChannel\":6,\"xFineChannel\":7,\"yFineChannel\":8,\n"
    "   \"channelIcons\":[40 codes],\"channelDescriptions\":[40 texts],\n"
    "   \"manufacturer\":\"\",\"name\":\"\",\"iconName\":\"\"}\n"
    "  \"kind\" is the fixture's: 0 moving head, 1 effect light, 2 smoke machine, 3 dimmer pack.\n"
    "Venue JSON:   {\"fixtures\":[{\"number\":1,\"libraryName\":\"Spot\",\"universe\":0,\n"
    "   \"startAddress\":1,\"fixture\":{fixture JSON}}]} (universe 0 or 1, number 1..1024)\n"
    "Group JSON:   {\"groupLevel\":200,\"groupSelection\":[512 ticks, 0 or 1]}\n"
    "Show list JSON: {\"kind\":\"showlist\",\"magic\":\"SHOWLIST\",\"rows\":[20 rows of\n"
    "   {\"row\":1,\"programName\":\"\",\"timerText\":\"\",\"songName\":\"\",\"songLength\":\"\",\"songPath\":\"\"}]}\n"
    "   (program names without folder or \".shw\", looked up in TR-Chases/)\n"
    "Timer list JSON: {\"kind\":\"timers\",\"list\":\"month-date\",\"entries\":[\n"
    "   {\"number\":1,\"day\":2,\"time\":\"08:30:00\",\"command\":1,\"program\":12,\"fileType\":\"*.SHW\",\n"
    "    \"remark\":\"\"}]} (\"list\" \"weekday\" with day 0; at most 255 entries; a month-date list\n"
    "   goes into a .mon file, a weekday list into a .wek file)\n";

// What the tool does with each kind of file, chosen by the file's extension.
struct FileKind {
  const char* name;  // as FileKindOf names it
  Result<nlohmann::json> (*toJson)(std::span<const std::uint8_t>);
  Result<std::vector<std::uint8_t>> (*fromJson)(const nlohmann::json&);
  tavir::FileReport (*check)(std::span<const std::uint8_t>);
  // Why the bytes do not fit the file's name, for kinds whose name says more than the kind.
  std::optional<std::string> (*nameMismatch)(const std::filesystem::path&,
                                             std::span<const std::uint8_t>) = nullptr;
};

constexpr FileKind kFileKinds[] = {
    {"program", tavir::ProgramToJson, tavir::ProgramFromJson, tavir::CheckProgram},
    {"scene", tavir::SceneToJson, tavir::SceneFromJson, tavir::CheckScene},
    {"fixture", tavir::FixtureLibraryToJson, tavir::FixtureLibraryFromJson, tavir::CheckFixtureLibrary},
    {"venue", tavir::VenueToJson, tavir::VenueFromJson, tavir::CheckVenue},
    {"group", tavir::GroupToJson, tavir::GroupFromJson, tavir::CheckGroup},
    {"showlist", tavir::ShowListToJson, tavir::ShowListFromJson, tavir::CheckShowList},
    {"timers", tavir::TimerListToJson, tavir::TimerListFromJson, tavir::CheckTimerList,
     tavir::TimerListNameMismatch},
};

int Fail(const std::string& what) {
  std::cerr << "tavir-file: " << what << "\n";
  return kExitBadFile;
}

int Usage(const std::string& what) {
  if (!what.empty()) std::cerr << "tavir-file: " << what << "\n\n";
  std::cerr << kUsage;
  return kExitUsage;
}

Result<const FileKind*> KindOf(const std::string& path) {
  const std::string name = tavir::FileKindOf(path);
  for (const FileKind& kind : kFileKinds) {
    if (name == kind.name) return &kind;
  }
  return Error{path + ": unknown file kind (expected .shw, .dmx, .trt, .ltr, .sub, .sml, .mon or .wek)"};
}

std::optional<std::string> NameMismatch(const FileKind& kind, const std::string& path,
                                        std::span<const std::uint8_t> bytes) {
  return kind.nameMismatch ? kind.nameMismatch(path, bytes) : std::nullopt;
}

int Dump(const std::string& path) {
  auto kind = KindOf(path);
  if (!kind.ok()) return Fail(kind.error().message);
  auto bytes = tavir::ReadFileBytes(path, kMaxFileBytes);
  if (!bytes.ok()) return Fail(bytes.error().message);
  auto json = kind.value()->toJson(bytes.value());
  if (!json.ok()) return Fail(path + ": " + json.error().message);
  // Texts come out as UTF-8; one the decoders could not make sense of is already U+FFFD.
  std::cout << json.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return kExitOk;
}

int Build(const std::string& path) {
  auto kind = KindOf(path);
  if (!kind.ok()) return Fail(kind.error().message);
  std::string text;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    text.append(buffer, n);
    if (text.size() > kMaxJsonBytes) return Fail("the JSON on standard input is too large");
  }
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return Fail("standard input is not valid JSON");
  auto bytes = kind.value()->fromJson(json);
  if (!bytes.ok()) return Fail(bytes.error().message);
  if (const auto mismatch = NameMismatch(*kind.value(), path, bytes.value()))
    return Fail(path + ": " + *mismatch);
  tavir::Status written = tavir::WriteFileAtomically(path, bytes.value());
  if (!written.ok()) return Fail(written.message());
  return kExitOk;
}

int Check(const std::string& path) {
  auto kind = KindOf(path);
  if (!kind.ok()) return Fail(kind.error().message);
  auto bytes = tavir::ReadFileBytes(path, kMaxFileBytes);
  if (!bytes.ok()) return Fail(bytes.error().message);
  tavir::FileReport report = kind.value()->check(bytes.value());
  if (const auto mismatch = NameMismatch(*kind.value(), path, bytes.value()))
    report.errors.push_back(*mismatch);
  for (const std::string& warning : report.warnings) std::cout << path << ": warning: " << warning << "\n";
  for (const std::string& error : report.errors) std::cout << path << ": error: " << error << "\n";
  if (!report.errors.empty()) return kExitBadFile;
  std::cout << path << ": ok\n";
  return kExitOk;
}

int Summary(const std::string& path) {
  auto bytes = tavir::ReadFileBytes(path, kMaxFileBytes);
  if (!bytes.ok()) return Fail(bytes.error().message);
  auto text = tavir::SummariseProgram(bytes.value());
  if (!text.ok()) return Fail(path + ": " + text.error().message);
  std::cout << path << "\n" << text.value();
  return kExitOk;
}

bool IsRecording(const std::string& path) {
  return std::filesystem::path(path).extension() == ".drd";
}

int RecordingCommand(std::string_view command, const std::string& path, std::span<char* const> options) {
  if (command == "dump") {
    std::optional<std::uint32_t> frame;
    if (options.size() == 2 && std::string_view(options[0]) == "--frame") {
      char* end = nullptr;
      const unsigned long n = std::strtoul(options[1], &end, 10);
      if (end == options[1] || *end != '\0' || n > UINT32_MAX) return Usage("--frame needs a frame number");
      frame = static_cast<std::uint32_t>(n);
    } else if (!options.empty()) {
      return Usage("dump of a recording takes only --frame N");
    }
    auto json = tavir::RecordingToJson(path, frame);
    if (!json.ok()) return Fail(path + ": " + json.error().message);
    std::cout << json.value().dump() << "\n";
    return kExitOk;
  }
  if (!options.empty()) return Usage("expected a command and one file");
  if (command == "check") {
    const tavir::FileReport report = tavir::CheckRecording(path);
    for (const std::string& warning : report.warnings) std::cout << path << ": warning: " << warning << "\n";
    for (const std::string& error : report.errors) std::cout << path << ": error: " << error << "\n";
    if (!report.errors.empty()) return kExitBadFile;
    std::cout << path << ": ok\n";
    return kExitOk;
  }
  if (command == "repair") {
    const tavir::DrdProbe before = tavir::ProbeDrd(path);
    if (const tavir::Status repaired = tavir::RepairDrd(path); !repaired.ok())
      return Fail(repaired.message());
    if (before.result == tavir::DrdProbeResult::kOk) {
      std::cout << path << ": ok, nothing to repair\n";
    } else {
      std::cout << path << ": repaired, " << before.frameCount << " frames kept\n";
    }
    return kExitOk;
  }
  return Usage("unknown command '" + std::string(command) + "' for a recording");
}

// A whole number in [low, high] from an option's value.
std::optional<int> OptionNumber(const char* text, int low, int high) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || n < low || n > high) return std::nullopt;
  return static_cast<int>(n);
}

int Render(std::span<char* const> args) {
  if (args.size() < 2) return Usage("render needs a program and an output file");
  const std::filesystem::path program = args[0];
  const std::filesystem::path out = args[1];
  if (out.extension() != ".drd") return Usage("the output of render must be a .drd file");
  tavir::RenderOptions options;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string_view option = args[i];
    if (option == "--new-format") {
      options.newFormat = true;
      continue;
    }
    if (option != "--rate" && option != "--loops")
      return Usage("unknown option '" + std::string(option) + "'");
    if (i + 1 == args.size()) return Usage(std::string(option) + " needs a number");
    const auto n = OptionNumber(args[++i], 1, tavir::kMaxRenderLoops);
    if (!n) return Usage(std::string(option) + " needs a whole number, got '" + args[i] + "'");
    (option == "--rate" ? options.frameRate : options.loops) = *n;
  }
  if (std::find(tavir::kRecordFrameRates.begin(), tavir::kRecordFrameRates.end(), options.frameRate) ==
      tavir::kRecordFrameRates.end())
    return Usage("--rate must be 1, 2, 10, 20, 25, 40 or 50");
  const auto started = std::chrono::steady_clock::now();
  auto rendered = tavir::RenderProgramFile(program, out, options);
  if (!rendered.ok()) return Fail(rendered.error().message);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const tavir::RenderSummary& summary = rendered.value();
  if (summary.capacityReached) {
    std::cerr << "tavir-file: warning: " << out.string() << " is full (" << summary.frames
              << " frames); the show is cut at " << tavir::FormatPlayTime(summary.showMs) << "\n";
  }
  std::cout << out.string() << ": " << summary.frames << " frames of " << summary.universes << " universe"
            << (summary.universes == 1 ? "" : "s") << " at " << 1000 / summary.framePeriodMs << " frames/s, "
            << tavir::FormatPlayTime(summary.showMs) << " of show rendered in " << seconds << " s\n";
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return kExitOk;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "import-qxf") {
    return tavir::ImportQxfCommand(std::span<char* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
  }
  if (argc >= 2 && std::string_view(argv[1]) == "render") {
    return Render(std::span<char* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
  }
  if (argc >= 2 && std::string_view(argv[1]) == "export") {
    return tavir::ExportWorkbookCommand(std::span<char* const>(argv + 2, static_cast<std::size_t>(argc - 2)));
  }
  if (argc >= 3 && IsRecording(argv[2])) {
    return RecordingCommand(argv[1], argv[2],
                            std::span<char* const>(argv + 3, static_cast<std::size_t>(argc - 3)));
  }
  if (argc != 3) return Usage(argc < 2 ? "" : "expected a command and one file");
  const std::string_view command = argv[1];
  const std::string path = argv[2];
  if (command == "dump") return Dump(path);
  if (command == "build") return Build(path);
  if (command == "check") return Check(path);
  if (command == "summary") return Summary(path);
  return Usage("unknown command '" + std::string(command) + "'");
}
