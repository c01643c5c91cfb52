#pragma once

#include <cstdlib>
#include <set>
#include <string>

#include "console/core/spreadsheet/sheet_texts.h"
#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {

// What every reader promises whatever the input: a refusal is one of the operator's reasons, and a
// sheet stores nothing outside its limits.
inline void CheckRefusal(const std::string& reason) {
  static const std::set<std::string> kReasons{
      kWorkbookUnreadable,    kWorkbookNotAWorkbook,   kWorkbookDamaged,
      kWorkbookPartMissing,   kWorkbookNoSheet,        kWorkbookBadXml,
      kWorkbookCut,           kWorkbookTooLarge,       kWorkbookReaderMissing,
      kWorkbookReaderCrashed, kWorkbookReaderTimedOut, kWorkbookReaderGarbled,
      kWorkbookReadCancelled};
  if (kReasons.count(reason) == 0) std::abort();
}

inline void CheckSheet(const SheetTexts& sheet) {
  const SheetLimits& limits = sheet.limits();
  if (sheet.usedRows() < 0 || sheet.usedColumns() < 0) std::abort();
  if (!sheet.Text(limits.maxRows + 1, 1).empty() || !sheet.Text(1, limits.maxColumns + 1).empty())
    std::abort();
  // Texts lie inside the used range.
  if (!sheet.Text(sheet.usedRows() + 1, 1).empty() || !sheet.Text(1, sheet.usedColumns() + 1).empty())
    std::abort();
}

// Small limits, so inputs reach the cut-off quickly.
inline constexpr SheetLimits kFuzzLimits{40, 20};

}  // namespace tavir
