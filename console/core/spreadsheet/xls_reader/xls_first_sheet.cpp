#include "console/core/spreadsheet/xls_reader/xls_first_sheet.h"

#include <freexl.h>

#include <algorithm>
#include <limits>

#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

std::string DisplayedText(const FreeXL_CellValue& cell) {
  switch (cell.type) {
    case FREEXL_CELL_INT:
      return std::to_string(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return GeneralNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return cell.value.text_value != nullptr ? cell.value.text_value : "";
    default:
      return {};
  }
}

Result<SheetTexts> FirstSheet(const void* handle, const SheetLimits& limits) {
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
    return Error{kWorkbookNoSheet};
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    return Error{kWorkbookDamaged};
  }
  // FreeXL counts from A1; the used range starts at the first row and column that hold a value.
  const auto valueAt = [handle](unsigned int row, unsigned short column) {
    FreeXL_CellValue cell{};
    if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK) cell.type = FREEXL_CELL_NULL;
    return cell;
  };
  unsigned int top = std::numeric_limits<unsigned int>::max();
  unsigned short left = std::numeric_limits<unsigned short>::max();
  unsigned int bottom = 0;
  unsigned short right = 0;
  for (unsigned int row = 0; row < rows; ++row) {
    for (unsigned short column = 0; column < columns; ++column) {
      if (valueAt(row, column).type == FREEXL_CELL_NULL) continue;
      top = std::min(top, row);
      left = std::min(left, column);
      bottom = std::max(bottom, row);
      right = std::max(right, column);
    }
  }
  SheetTexts sheet(limits);
  if (top > bottom) return sheet;  // no value anywhere
  sheet.SetUsedRange(static_cast<int>(bottom - top + 1), right - left + 1);
  const unsigned int lastStored =
      std::min<unsigned int>(bottom, top + static_cast<unsigned int>(limits.maxRows) - 1);
  const int lastColumn = std::min<int>(right, left + limits.maxColumns - 1);
  for (unsigned int row = top; row <= lastStored; ++row) {
    for (int column = left; column <= lastColumn; ++column) {
      const std::string text = DisplayedText(valueAt(row, static_cast<unsigned short>(column)));
      if (!text.empty()) sheet.Put(static_cast<int>(row - top + 1), column - left + 1, text);
    }
  }
  return sheet;
}

}  // namespace

Result<SheetTexts> ReadXlsFirstSheet(const std::filesystem::path& path, const SheetLimits& limits) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    if (handle != nullptr) freexl_close(handle);
    return Error{kWorkbookDamaged};
  }
  Result<SheetTexts> sheet = FirstSheet(handle, limits);
  freexl_close(handle);
  return sheet;
}

}  // namespace tavir
