#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"
#include "console/core/spreadsheet/sheet_read_job.h"
#include "console/core/spreadsheet/workbook.h"

namespace tavir {

// Told what the import changed outside the grid, so the window can follow.
class SpreadsheetImportListener {
 public:
  virtual ~SpreadsheetImportListener() = default;
  // The chosen workbook's path becomes the window's title.
  virtual void WorkbookChosen(const std::filesystem::path& /*path*/) {}
  // The program was replaced from a sheet; the faders show channels 1 .. 32 again.
  virtual void SheetImported() {}
};

// The first cell of a sheet that holds the second universe's levels.
inline constexpr std::string_view kSecondUniverseMark = "U2场号";

// Hold and fade cells: seconds as a decimal number, times 100 with the fraction dropped, kept in
// 16 bits. Text that is no number, and numbers too large for any time, give 0.
std::uint16_t SheetSecondsToHundredths(std::string_view text);

// Fills the edited program from the first worksheet of a workbook: each row below the header is a
// scene (number, hold, fade, time point, then one column per channel). A sheet whose first cell is
// "U2场号" gives the second universe's levels of the scenes already in the grid instead.
class SpreadsheetImport {
 public:
  SpreadsheetImport(ShowData& show, ProgramEditor& editor, ConsoleModes& modes, OperatorPort& port,
                    WorkbookOpener opener = OpenWorkbook);
  ~SpreadsheetImport();

  void SetListener(SpreadsheetImportListener* listener) { listener_ = listener; }
  void SetWorkbookOpener(WorkbookOpener opener) { opener_ = std::move(opener); }
  const WorkbookOpener& workbookOpener() const { return opener_; }

  // "导入Excel场景文件...": refusals, the file dialog, then the import, all on the calling thread.
  void ImportCommand();
  // The import of one workbook; nothing changes when it cannot be read.
  void ImportWorkbook(const std::filesystem::path& path);
  // The import of a sheet already read.
  void ImportSheet(const SheetTexts& sheet);

  // The command in steps, for a window that reads the workbook on another thread (SheetReadJob):
  // the refusals and the file dialog, which name the workbook chosen (nothing when refused or
  // cancelled); the limits of the read; and the end, back on the window's thread, which tells the
  // operator why a workbook could not be read, says nothing of a cancelled read, and replaces no
  // program while the console plays.
  std::optional<std::filesystem::path> ChooseWorkbook();
  SheetLimits ReadLimits() const;
  void FinishImport(Result<SheetTexts> sheet);

 private:
  void ImportFirstUniverse(const SheetTexts& sheet, int scenes);
  void ImportSecondUniverse(const SheetTexts& sheet, int scenes);
  void TellWhatWasLeftOut(const SheetTexts& sheet, int sheetScenes, int importedScenes, bool secondUniverse);

  ShowData& show_;
  ProgramEditor& editor_;
  ConsoleModes& modes_;
  OperatorPort& port_;
  WorkbookOpener opener_;
  SpreadsheetImportListener* listener_ = nullptr;
  // The program is built here first and then loaded whole.
  std::unique_ptr<SceneList> scratch_;
};

}  // namespace tavir
