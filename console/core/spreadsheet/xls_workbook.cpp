#include "console/core/spreadsheet/xls_workbook.h"

#include "console/core/spreadsheet/xls_reader_process.h"

namespace tavir {

Result<std::unique_ptr<Workbook>> XlsWorkbook::Open(const std::filesystem::path& path) {
  return std::unique_ptr<Workbook>(new XlsWorkbook(path));
}

Result<SheetTexts> XlsWorkbook::FirstSheet(const SheetLimits& limits, ReadProgress& progress) {
  XlsReaderRun run{FindXlsReader(), path_};
  run.progress = &progress;
  return ReadSheetWithXlsReader(run, limits);
}

}  // namespace tavir
