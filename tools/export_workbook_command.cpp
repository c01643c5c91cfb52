#include "tools/export_workbook_command.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "common/file_io.h"
#include "console/core/spreadsheet/spreadsheet_export.h"
#include "tools/show_file_json.h"

namespace tavir {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kMaxProgramFileBytes = 64u * 1024 * 1024;

int Fail(const std::string& what, int code) {
  std::cerr << "tavir-file: " << what << "\n";
  return code;
}

}  // namespace

int ExportWorkbookCommand(std::span<char* const> args) {
  if (args.size() != 2)
    return Fail("export needs a program and an output file (export PROGRAM.shw OUT.xlsx)", kExitUsage);
  const std::filesystem::path program = args[0];
  const std::filesystem::path out = args[1];
  if (out.extension() != ".xlsx") return Fail("the output of export must be a .xlsx file", kExitUsage);
  auto bytes = ReadFileBytes(program, kMaxProgramFileBytes);
  if (!bytes.ok()) return Fail(bytes.error().message, kExitBadFile);
  auto read = ReadProgramSteps(bytes.value());
  if (!read.ok()) return Fail(program.string() + ": " + read.error().message, kExitBadFile);
  const ProgramSteps& parsed = read.value();
  if (parsed.steps.empty())
    return Fail(program.string() + ": the program has no scenes to export", kExitBadFile);
  const bool secondUniverse = HasSecondUniverse(parsed.steps, parsed.universes);
  if (Status written = ExportSceneWorkbooks(out, parsed.steps, secondUniverse); !written.ok())
    return Fail(written.message(), kExitBadFile);
  std::cout << out.string() << ": " << parsed.steps.size() << " scenes, universe 1\n";
  if (secondUniverse) std::cout << SecondUniverseWorkbookPath(out).string() << ": universe 2\n";
  return kExitOk;
}

}  // namespace tavir
