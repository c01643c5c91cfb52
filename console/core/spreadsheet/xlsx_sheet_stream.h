#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "console/core/spreadsheet/cell_number_formats.h"
#include "console/core/spreadsheet/sheet_texts.h"

namespace tavir {

// Reads a worksheet part as it is inflated, a batch of rows at a time, so memory stays bounded by
// the limits however many rows the sheet has: rows beyond the limits are parsed for the used range's
// size and then dropped. The used range is the sheet's <dimension>, grown by any cell outside it;
// without one it runs from A1 to the last cell present.
class XlsxSheetStream {
 public:
  // How the workbook's numbers and formulas read, beyond its strings.
  struct ValueRules {
    CellNumberFormats formats;
    // The workbook asks for every formula to be computed when it is opened, as scripts write it
    // with 0 in place of each result: the stored results are no values.
    bool formulaResultsStale = false;
  };

  XlsxSheetStream(const std::vector<std::string>& sharedStrings, SheetTexts& sheet,
                  const ValueRules* rules = nullptr)
      : sharedStrings_(sharedStrings), sheet_(sheet), rules_(rules) {}

  Status Feed(std::string_view piece);
  // After the last piece: an error when the sheet's data never ended (a cut part).
  Status Finish();

 private:
  Status FindSheetData();
  void ReadDimension(std::string_view header);
  // Finds row start tags and the end of the sheet data from scanned_ on; with `final` it may look
  // up to the buffer's end, otherwise it leaves a tag that could continue in the next piece.
  void ScanTags(bool final);
  Status ParseFinishedRows();
  Status ParseRows(std::string_view rows);
  std::string CellText(std::string_view type, std::string_view value, std::size_t style) const;

  const std::vector<std::string>& sharedStrings_;
  SheetTexts& sheet_;
  const ValueRules* rules_;
  std::string buffer_;
  std::size_t scanned_ = 0;
  std::vector<std::size_t> rowStarts_;
  std::size_t dataEnd_ = std::string::npos;
  bool inSheetData_ = false;
  bool done_ = false;
  // The used range: its top-left corner and the farthest row and column seen, absolute.
  int top_ = 1;
  int left_ = 1;
  int bottom_ = 0;
  int right_ = 0;
  int lastRow_ = 0;
};

}  // namespace tavir
