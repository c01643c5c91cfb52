#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.h"
#include "console/core/spreadsheet/cell_number_formats.h"
#include "console/core/spreadsheet/sheet_texts.h"
#include "console/core/spreadsheet/xlsx_cell.h"
#include "console/core/spreadsheet/xlsx_shared_strings.h"
#include "console/core/spreadsheet/xml_tokenizer.h"

namespace tavir {

// Reads a worksheet part as it is inflated, cell by cell, so memory stays bounded by the limits
// however many rows the sheet has: cells beyond the limits are counted for the used range's size
// and never stored. The used range starts at the top-left corner of the sheet's <dimension> (A1
// without one) and ends at the farthest cell present: a declared range is not trusted to be filled.
// A row of more cells than a sheet has columns, or more rows than it has, is damage.
class XlsxSheetStream : private XmlTokenHandler {
 public:
  // How the workbook's numbers and formulas read, beyond its strings.
  struct ValueRules {
    CellNumberFormats formats;
    // The workbook asks for every formula to be computed when it is opened, as scripts write it
    // with 0 in place of each result: the stored results are no values.
    bool formulaResultsStale = false;
  };

  // Without `rules` numbers show as General and stored formula results count.
  XlsxSheetStream(const SharedStrings& sharedStrings, SheetTexts& sheet, const ValueRules* rules = nullptr)
      : sharedStrings_(sharedStrings), sheet_(sheet), rules_(rules), tokenizer_(*this) {}

  Status Feed(std::string_view piece) { return tokenizer_.Feed(piece); }
  // After the last piece: an error when the sheet's data never ended (a cut part).
  Status Finish();

 private:
  enum class Place { kBeforeData, kInData, kInRow, kInCell, kAfterData };

  Status StartElement(std::string_view name, const XmlAttributes& attributes) override;
  Status EndElement(std::string_view name) override;
  Status Text(std::string_view text) override;
  void ReadDimension(const XmlAttributes& attributes);
  Status StartRow(const XmlAttributes& attributes);
  Status StartCell(const XmlAttributes& attributes);
  Status EndCell();

  const SharedStrings& sharedStrings_;
  SheetTexts& sheet_;
  const ValueRules* rules_;
  XmlTokenizer tokenizer_;
  Place place_ = Place::kBeforeData;
  // Elements open inside the current cell (or skipped element of the row), and whether the text
  // seen is the cell's value: its <v>, or the <t>s of its inline string outside phonetic hints.
  int cellDepth_ = 0;
  bool inValue_ = false;
  bool inInlineString_ = false;
  int textDepth_ = 0;
  int phoneticDepth_ = 0;
  // The used range: its top-left corner and the farthest row and column seen, absolute.
  int top_ = 1;
  int left_ = 1;
  int bottom_ = 0;
  int right_ = 0;
  int rows_ = 0;
  int row_ = 0;
  int cellsInRow_ = 0;
  int column_ = 0;
  // The current cell: where it goes in the sheet (0 when it is not stored) and what it holds.
  int sheetRow_ = 0;
  int sheetColumn_ = 0;
  std::string type_;
  int style_ = 0;
  std::string value_;
  // Whether the current cell has a formula (<f>) and a stored value (<v>, its result for a formula).
  bool hasFormula_ = false;
  bool hasValue_ = false;
};

}  // namespace tavir
