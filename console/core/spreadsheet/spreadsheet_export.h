#pragma once

#include <filesystem>
#include <span>

#include "common/operator_port.h"
#include "common/result.h"
#include "console/core/base/console_modes.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The second universe's workbook lies beside the first, named after it: "show.xlsx" gives
// "show_U2.xlsx".
std::filesystem::path SecondUniverseWorkbookPath(const std::filesystem::path& first);

// A program's second universe goes out when the program was stored with two universes or when any
// of its scenes holds a level there, so nothing the console would play is left behind.
bool HasSecondUniverse(std::span<const SceneStep> steps, int programUniverses);

// Writes the scenes' first universe to `path` and, when `secondUniverse`, the second universe to
// the workbook beside it, each in the layout the scene import reads.
Status ExportSceneWorkbooks(const std::filesystem::path& path, std::span<const SceneStep> steps,
                            bool secondUniverse);

// "导出Excel场景文件...": the edited program as workbooks the scene import takes back unchanged.
class SpreadsheetExport {
 public:
  SpreadsheetExport(ShowData& show, ProgramEditor& editor, ConsoleModes& modes, OperatorPort& port);

  // Refusals, the file dialog, the write and its outcome, all on the calling thread.
  void ExportCommand();

 private:
  ShowData& show_;
  ProgramEditor& editor_;
  ConsoleModes& modes_;
  OperatorPort& port_;
};

}  // namespace tavir
