#pragma once

#include <filesystem>

#include "common/result.h"
#include "console/core/spreadsheet/sheet_texts.h"

namespace tavir {

// The used range of a binary Excel 97-2003 workbook's first worksheet, its cells as displayed, read
// through FreeXL and, for number formats and formula results, the workbook's own BIFF8 records. Only the
// reader program calls this: FreeXL must never see an operator's file inside the console.
Result<SheetTexts> ReadXlsFirstSheet(const std::filesystem::path& path, const SheetLimits& limits);

}  // namespace tavir
