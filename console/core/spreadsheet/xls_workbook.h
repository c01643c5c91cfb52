#pragma once

#include <filesystem>

#include "console/core/spreadsheet/workbook.h"

namespace tavir {

// A binary Excel 97-2003 workbook, read through FreeXL. FreeXL reads the file by its path.
class XlsWorkbook : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> Open(const std::filesystem::path& path);
  ~XlsWorkbook() override;

  Result<SheetTexts> FirstSheet(const SheetLimits& limits) override;

 private:
  explicit XlsWorkbook(const void* handle) : handle_(handle) {}
  const void* handle_;
};

}  // namespace tavir
