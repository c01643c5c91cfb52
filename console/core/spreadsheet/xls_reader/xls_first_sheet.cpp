#include "console/core/spreadsheet/xls_reader/xls_first_sheet.h"

#include <freexl.h>

#include <algorithm>
#include <limits>

#include "common/file_io.h"
#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/workbook.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_reader/biff8_sheet_cells.h"
#include "console/core/spreadsheet/xls_reader/compound_file.h"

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

// The first sheet as FreeXL alone reads it, for workbooks older than BIFF8.
Result<SheetTexts> FirstSheet(const void* handle, const SheetLimits& limits) {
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

// The first sheet from its own records, where FreeXL gives neither formats nor formula results:
// numbers through their cells' formats, formulas as their stored results, texts from FreeXL.
SheetTexts FirstSheetFromRecords(const void* handle, const Biff8Workbook& workbook,
                                 const Biff8Workbook::Sheet& first, const SheetLimits& limits) {
  int top = std::numeric_limits<int>::max();
  int left = std::numeric_limits<int>::max();
  int bottom = -1;
  int right = -1;
  workbook.VisitCells(first, [&](const XlsCell& cell) {
    top = std::min(top, cell.row);
    left = std::min(left, cell.column);
    bottom = std::max(bottom, cell.row);
    right = std::max(right, cell.column);
  });
  SheetTexts sheet(limits);
  if (bottom < 0) return sheet;
  sheet.SetUsedRange(bottom - top + 1, right - left + 1);
  workbook.VisitCells(first, [&](const XlsCell& cell) {
    const int row = cell.row - top + 1;
    const int column = cell.column - left + 1;
    if (row > limits.maxRows || column > limits.maxColumns) return;
    if (cell.kind == XlsCell::Kind::kUnreadable) {
      sheet.MarkUnreadable(row, column);
      return;
    }
    FreeXL_CellValue text{};
    const bool fromFreeXl = cell.kind == XlsCell::Kind::kText;
    if (fromFreeXl && freexl_get_cell_value(handle, static_cast<unsigned>(cell.row),
                                            static_cast<unsigned short>(cell.column), &text) != FREEXL_OK)
      return;
    sheet.Put(row, column, fromFreeXl ? DisplayedText(text) : workbook.DisplayedText(cell));
  });
  return sheet;
}

// The workbook's own records when they are BIFF8 and FreeXL's first sheet is theirs too.
std::optional<SheetTexts> ReadFromRecords(const void* handle, const std::filesystem::path& path,
                                          const SheetLimits& limits) {
  std::optional<std::vector<std::uint8_t>> stream;
  {
    CappedFile file = ReadCappedFile(path, kMaxWorkbookBytes);
    if (file.outcome != CappedFile::Outcome::kRead) return std::nullopt;
    stream = ReadCompoundStream(file.bytes, "Workbook");
  }
  if (!stream) return std::nullopt;
  const std::optional<Biff8Workbook> workbook = Biff8Workbook::Read(*stream);
  const char* name = nullptr;
  if (!workbook || workbook->sheets().empty() || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK || name == nullptr ||
      workbook->sheets().front().name != name) {
    return std::nullopt;
  }
  return FirstSheetFromRecords(handle, *workbook, workbook->sheets().front(), limits);
}

}  // namespace

Result<SheetTexts> ReadXlsFirstSheet(const std::filesystem::path& path, const SheetLimits& limits) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    if (handle != nullptr) freexl_close(handle);
    return Error{kWorkbookDamaged};
  }
  unsigned int sheets = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
    freexl_close(handle);
    return Error{kWorkbookNoSheet};
  }
  std::optional<SheetTexts> fromRecords = ReadFromRecords(handle, path, limits);
  Result<SheetTexts> sheet =
      fromRecords ? Result<SheetTexts>(std::move(*fromRecords)) : FirstSheet(handle, limits);
  freexl_close(handle);
  return sheet;
}

}  // namespace tavir
