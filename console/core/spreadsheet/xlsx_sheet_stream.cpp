#include "console/core/spreadsheet/xlsx_sheet_stream.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "console/core/spreadsheet/cell_reference.h"
#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

// A whole number from 0 to `max`; nothing for anything else.
std::optional<int> ParseIndex(std::string_view text, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
    return std::nullopt;
  return value;
}

}  // namespace

Status XlsxSheetStream::Finish() {
  if (Status status = tokenizer_.Finish(); !status) return status;
  if (place_ != Place::kAfterData) return Error{kWorkbookCut};
  if (bottom_ == 0 || right_ == 0) {
    sheet_.SetUsedRange(0, 0);
  } else {
    sheet_.SetUsedRange(bottom_ - top_ + 1, right_ - left_ + 1);
  }
  return Status::Ok();
}

Status XlsxSheetStream::StartElement(std::string_view name, const XmlAttributes& attributes) {
  switch (place_) {
    case Place::kBeforeData:
      if (name == "dimension") ReadDimension(attributes);
      if (name == "sheetData") place_ = Place::kInData;
      return Status::Ok();
    case Place::kInData:
      if (name != "row") return Error{kWorkbookBadXml};
      place_ = Place::kInRow;
      return StartRow(attributes);
    case Place::kInRow:
      if (cellDepth_ == 0 && name == "c") {
        place_ = Place::kInCell;
        return StartCell(attributes);
      }
      ++cellDepth_;  // something else in the row, skipped with what it holds
      return Status::Ok();
    case Place::kInCell:
      ++cellDepth_;
      if (cellDepth_ == 1 && name == "v") inValue_ = hasValue_ = true;
      if (cellDepth_ == 1 && name == "f") hasFormula_ = true;
      if (cellDepth_ == 1 && name == "is") inInlineString_ = true;
      if (inInlineString_ && name == "t") ++textDepth_;
      if (inInlineString_ && name == "rPh") ++phoneticDepth_;
      return Status::Ok();
    case Place::kAfterData:
      return Status::Ok();
  }
  return Status::Ok();
}

Status XlsxSheetStream::EndElement(std::string_view name) {
  switch (place_) {
    case Place::kInData:
      place_ = Place::kAfterData;  // </sheetData>: tags close in order
      return Status::Ok();
    case Place::kInRow:
      if (cellDepth_ == 0) {
        place_ = Place::kInData;  // </row>
      } else {
        --cellDepth_;
      }
      return Status::Ok();
    case Place::kInCell:
      if (cellDepth_ == 0) {
        place_ = Place::kInRow;
        return EndCell();
      }
      if (inInlineString_ && name == "t") --textDepth_;
      if (inInlineString_ && name == "rPh") --phoneticDepth_;
      if (cellDepth_ == 1) inValue_ = inInlineString_ = false;
      --cellDepth_;
      return Status::Ok();
    default:
      return Status::Ok();
  }
}

Status XlsxSheetStream::Text(std::string_view text) {
  // An inline string's text is in its <t>s; the runs' phonetic hints are not shown.
  const bool inText = inValue_ || (inInlineString_ && textDepth_ > 0 && phoneticDepth_ == 0);
  if (place_ != Place::kInCell || !inText || sheetRow_ == 0) return Status::Ok();
  if (value_.size() + text.size() > kMaxCellTextBytes) return Error{kWorkbookTooLarge};
  value_.append(text);
  return Status::Ok();
}

void XlsxSheetStream::ReadDimension(const XmlAttributes& attributes) {
  const auto range = ParseCellRange(attributes.Raw("ref"));
  if (!range) return;
  top_ = range->first.row;
  left_ = range->first.column;
}

Status XlsxSheetStream::StartRow(const XmlAttributes& attributes) {
  if (++rows_ > kMaxSheetRow) return Error{kWorkbookBadXml};
  if (attributes.Has("r")) {
    const auto number = ParseIndex(attributes.Raw("r"), kMaxSheetRow);
    if (!number || *number == 0) return Error{kWorkbookBadXml};
    row_ = *number;
  } else if (++row_ > kMaxSheetRow) {
    return Error{kWorkbookBadXml};
  }
  cellsInRow_ = 0;
  column_ = 0;
  return Status::Ok();
}

Status XlsxSheetStream::StartCell(const XmlAttributes& attributes) {
  if (++cellsInRow_ > kMaxSheetColumn) return Error{kWorkbookBadXml};
  if (attributes.Has("r")) {
    const auto reference = ParseCellReference(attributes.Raw("r"));
    if (!reference || reference->column == 0) return Error{kWorkbookBadXml};
    column_ = reference->column;
  } else if (++column_ > kMaxSheetColumn) {
    return Error{kWorkbookBadXml};
  }
  cellDepth_ = textDepth_ = phoneticDepth_ = 0;
  inValue_ = inInlineString_ = hasFormula_ = hasValue_ = false;
  sheetRow_ = sheetColumn_ = 0;
  if (row_ < top_ || column_ < left_) return Status::Ok();  // above or left of the declared range
  bottom_ = std::max(bottom_, row_);
  right_ = std::max(right_, column_);
  const SheetLimits& limits = sheet_.limits();
  if (row_ - top_ + 1 > limits.maxRows || column_ - left_ + 1 > limits.maxColumns) return Status::Ok();
  sheetRow_ = row_ - top_ + 1;
  sheetColumn_ = column_ - left_ + 1;
  type_.assign(attributes.Raw("t"));
  style_ = ParseIndex(attributes.Raw("s"), std::numeric_limits<int>::max()).value_or(0);
  value_.clear();
  return Status::Ok();
}

Status XlsxSheetStream::EndCell() {
  if (sheetRow_ == 0) return Status::Ok();
  // A formula's value is its stored result; without one, or when the workbook says its results
  // are to be computed on opening, the cell holds nothing the console can trust.
  const bool staleResults = rules_ != nullptr && rules_->formulaResultsStale;
  if (type_ != "inlineStr" && hasFormula_ && (!hasValue_ || staleResults)) {
    sheet_.MarkUnreadable(sheetRow_, sheetColumn_);
    return Status::Ok();
  }
  const XlsxCell cell{type_, value_, style_};
  if (!sheet_.Put(sheetRow_, sheetColumn_,
                  XlsxCellText(cell, sharedStrings_, rules_ != nullptr ? &rules_->formats : nullptr)))
    return Error{kWorkbookTooLarge};
  return Status::Ok();
}

}  // namespace tavir
