// Fuzzes the ".xlsx" reader from the zip up: damaged archives, lying sizes, inflation bombs, and
// whatever XML the parts hold. Beyond "no crash, no hang, no huge allocation" it checks that a
// refusal is one of the operator's reasons and that nothing is stored beyond the limits.

#include <cstdint>
#include <vector>

#include "console/core/spreadsheet/xlsx_workbook.h"
#include "fuzz/console/spreadsheet/sheet_checks.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<std::unique_ptr<Workbook>> workbook =
      XlsxWorkbook::Open(std::vector<std::uint8_t>(data, data + size));
  if (!workbook) {
    CheckRefusal(workbook.error().message);
    return 0;
  }
  Result<SheetTexts> sheet = workbook.value()->FirstSheet(kFuzzLimits);
  if (!sheet) {
    CheckRefusal(sheet.error().message);
    return 0;
  }
  CheckSheet(sheet.value());
  return 0;
}
