#include "console/core/spreadsheet/spreadsheet_export.h"

#include <algorithm>

#include "console/core/show/program_files.h"
#include "console/core/spreadsheet/scene_workbook_writer.h"

namespace tavir {
namespace {

constexpr const char* kLeaveGridEditing = "请先取消表格编辑选项！";
constexpr const char* kNoScenes = "列表无场景！";
constexpr const char* kExportFilter = "Excel File(*.xlsx)|*.xlsx||";
constexpr const char* kExportTitle = "导出Excel场景文件";
constexpr const char* kExported = "导出Excel场景文件成功！";
constexpr const char* kSecondUniverseIn = "\n第二域的通道值在：";
constexpr const char* kExportFailed = "导出Excel场景文件失败！\n";
constexpr const char* kSecondUniverseSuffix = "_U2";

}  // namespace

std::filesystem::path SecondUniverseWorkbookPath(const std::filesystem::path& first) {
  std::filesystem::path second = first;
  second.replace_filename(first.stem().string() + kSecondUniverseSuffix + first.extension().string());
  return second;
}

bool HasSecondUniverse(std::span<const SceneStep> steps, int programUniverses) {
  if (programUniverses >= 2) return true;
  return std::any_of(steps.begin(), steps.end(), [](const SceneStep& step) {
    return std::any_of(step.levels[1].begin(), step.levels[1].end(),
                       [](std::uint8_t level) { return level != 0; });
  });
}

Status ExportSceneWorkbooks(const std::filesystem::path& path, std::span<const SceneStep> steps,
                            bool secondUniverse) {
  if (Status first = WriteSceneWorkbook(path, steps, 0); !first.ok()) return first;
  if (!secondUniverse) return Status::Ok();
  return WriteSceneWorkbook(SecondUniverseWorkbookPath(path), steps, 1);
}

SpreadsheetExport::SpreadsheetExport(ShowData& show, ProgramEditor& editor, ConsoleModes& modes,
                                     OperatorPort& port)
    : show_(show), editor_(editor), modes_(modes), port_(port) {}

void SpreadsheetExport::ExportCommand() {
  // Cell edits not yet committed would be left out of the workbook without a word.
  if (modes_.gridEditMode.load()) {
    port_.Message(kLeaveGridEditing, "");
    return;
  }
  if (editor_.sceneCount() == 0) {
    port_.Message(kNoScenes, "");
    return;
  }
  const auto chosen = port_.ChooseSaveFile(FileDialogRequest{kExportFilter, kExportTitle, {}, true});
  if (!chosen) return;
  const std::filesystem::path path = WithExtension(*chosen, "xlsx");
  const std::span<const SceneStep> steps(show_.editedList().steps.data(),
                                         static_cast<std::size_t>(editor_.sceneCount()));
  const bool secondUniverse = HasSecondUniverse(steps, show_.programUniverses);
  if (Status written = ExportSceneWorkbooks(path, steps, secondUniverse); !written.ok()) {
    port_.Message(kExportFailed + written.message(), "");
    return;
  }
  port_.Message(secondUniverse
                    ? kExported + (kSecondUniverseIn + SecondUniverseWorkbookPath(path).filename().string())
                    : std::string(kExported),
                "");
}

}  // namespace tavir
