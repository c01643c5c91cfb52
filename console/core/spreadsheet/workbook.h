#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "common/result.h"
#include "console/core/spreadsheet/read_progress.h"
#include "console/core/spreadsheet/sheet_texts.h"

namespace tavir {

// A workbook opened for reading. Both formats answer the one question the import asks.
class Workbook {
 public:
  virtual ~Workbook() = default;
  // The used range of the first worksheet, its cells as displayed. May run on any thread; reports
  // to `progress` and gives up soon after it is cancelled.
  virtual Result<SheetTexts> FirstSheet(const SheetLimits& limits, ReadProgress& progress) = 0;
  Result<SheetTexts> FirstSheet(const SheetLimits& limits) {
    ReadProgress progress;
    return FirstSheet(limits, progress);
  }
};

// Workbooks larger than this are refused before anything is read.
inline constexpr std::size_t kMaxWorkbookBytes = 256u * 1024 * 1024;

// Opens an ".xlsx" (a zip) or an ".xls" (a compound document) by its first bytes, whatever the
// name says. Errors are short reasons for the operator.
Result<std::unique_ptr<Workbook>> OpenWorkbook(const std::filesystem::path& path);

}  // namespace tavir
