#pragma once

#include <filesystem>

#include "console/core/spreadsheet/workbook.h"

namespace tavir {

// A binary Excel 97-2003 workbook. FreeXL reads it in the reader program (tavir-xls-reader), never in
// the console: a hostile file can crash that child at worst, and the import is refused.
class XlsWorkbook : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> Open(const std::filesystem::path& path);

  Result<SheetTexts> FirstSheet(const SheetLimits& limits, ReadProgress& progress) override;

 private:
  explicit XlsWorkbook(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace tavir
