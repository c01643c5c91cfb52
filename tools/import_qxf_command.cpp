#include "tools/import_qxf_command.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/qxf/qxf_library_files.h"

namespace tavir {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: tavir-file import-qxf DEFINITION.qxf|FOLDER OUT_FOLDER [--mode NAME]\n"
    "  writes one fixture library file (.trt) per mode of each QLC+ fixture definition (a folder is\n"
    "  searched with its sub-folders) and prints the report as JSON; exit 1 when a definition was\n"
    "  refused or no mode was written\n";

int Usage(const std::string& what) {
  std::cerr << "tavir-file: " << what << "\n\n" << kUsage;
  return kExitUsage;
}

struct Totals {
  int definitions = 0;
  int refused = 0;
  int modes = 0;
  int models = 0;
  int leftOut = 0;
};

nlohmann::json ModeReport(const QxfImportedMode& mode, const std::vector<QxfWrittenModel>& written) {
  nlohmann::json report = {{"mode", mode.modeName}, {"channels", mode.channelCount}};
  if (mode.skipped) report["leftOut"] = DescribeQxfSkip(*mode.skipped, mode.channelCount);
  for (const QxfWrittenModel& file : written) {
    if (file.modeName == mode.modeName) report["file"] = file.path.string();
  }
  nlohmann::json notes = nlohmann::json::array();
  for (const QxfNote& note : mode.notes) notes.push_back(DescribeQxfNote(note));
  report["notes"] = notes;
  return report;
}

nlohmann::json ImportOne(const std::filesystem::path& path, const std::filesystem::path& out,
                         const std::optional<std::string>& onlyMode, std::set<std::string>& taken,
                         Totals& totals) {
  ++totals.definitions;
  nlohmann::json report = {{"definition", path.string()}};
  auto imported = ImportQxfFile(path);
  if (!imported.ok()) {
    ++totals.refused;
    report["refused"] = imported.error().message;
    return report;
  }
  const QxfImport& definition = imported.value();
  report["manufacturer"] = definition.manufacturer;
  report["model"] = definition.model;
  report["type"] = definition.type;
  auto written = WriteQxfModels(definition, out, onlyMode, taken);
  if (!written.ok()) {
    ++totals.refused;
    report["refused"] = written.error().message;
    return report;
  }
  nlohmann::json modes = nlohmann::json::array();
  for (const QxfImportedMode& mode : definition.modes) {
    if (onlyMode && mode.modeName != *onlyMode) continue;
    ++totals.modes;
    mode.model ? ++totals.models : ++totals.leftOut;
    modes.push_back(ModeReport(mode, written.value()));
  }
  report["modes"] = modes;
  return report;
}

}  // namespace

int ImportQxfCommand(std::span<char* const> args) {
  if (args.size() != 2 && args.size() != 4)
    return Usage("import-qxf needs a definition or folder and an output folder");
  std::optional<std::string> onlyMode;
  if (args.size() == 4) {
    if (std::string_view(args[2]) != "--mode") return Usage("unknown option '" + std::string(args[2]) + "'");
    onlyMode = args[3];
  }
  const std::filesystem::path source = args[0];
  const std::filesystem::path out = args[1];
  std::error_code ec;
  if (!std::filesystem::is_directory(out, ec)) return Usage(out.string() + " is not a folder");
  const bool folder = std::filesystem::is_directory(source, ec);
  const std::vector<std::filesystem::path> files =
      folder ? FindQxfFiles(source) : std::vector<std::filesystem::path>{source};

  Totals totals;
  std::set<std::string> taken;
  nlohmann::json definitions = nlohmann::json::array();
  for (const std::filesystem::path& file : files)
    definitions.push_back(ImportOne(file, out, onlyMode, taken, totals));
  const nlohmann::json report = {{"definitions", definitions},
                                 {"summary",
                                  {{"definitions", totals.definitions},
                                   {"refused", totals.refused},
                                   {"modes", totals.modes},
                                   {"models", totals.models},
                                   {"leftOut", totals.leftOut}}}};
  std::cout << report.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return totals.refused == 0 && totals.models > 0 ? kExitOk : kExitRefused;
}

}  // namespace tavir
