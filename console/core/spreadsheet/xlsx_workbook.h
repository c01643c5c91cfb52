#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/core/spreadsheet/workbook.h"
#include "console/core/spreadsheet/zip_archive.h"

namespace tavir {

// An Office Open XML workbook: a zip of XML parts. The first sheet is the first <sheet> of
// "xl/workbook.xml", found through the workbook's relationships.
class XlsxWorkbook : public Workbook {
 public:
  static Result<std::unique_ptr<Workbook>> Open(std::vector<std::uint8_t> bytes);

  Result<SheetTexts> FirstSheet(const SheetLimits& limits, ReadProgress& progress) override;

 private:
  explicit XlsxWorkbook(ZipArchive archive) : archive_(std::move(archive)) {}

  ZipArchive archive_;
};

// "worksheets/sheet1.xml" from "xl/workbook.xml" is "xl/worksheets/sheet1.xml"; "/xl/x.xml" is
// absolute; ".." steps up but never above the package's root.
std::string ResolvePartPath(const std::string& sourcePart, const std::string& target);

}  // namespace tavir
