#include "console/core/spreadsheet/xlsx_sheet_stream.h"

#include <algorithm>
#include <charconv>

#include "console/core/spreadsheet/cell_reference.h"
#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xlsx_xml.h"

namespace tavir {
namespace {

// The part before <sheetData> holds views, column widths and the like: never this much.
constexpr std::size_t kMaxHeaderBytes = 4u * 1024 * 1024;
// Rows are parsed in batches of this many, or fewer when they are long.
constexpr std::size_t kRowsPerBatch = 64;
constexpr std::size_t kBatchBytes = 4u * 1024 * 1024;
// One row may not hold more than this much XML (16384 cells of long inline strings would).
constexpr std::size_t kMaxPendingBytes = 64u * 1024 * 1024;
// A tag name longer than this is no row tag; the scan need not wait for its end.
constexpr std::size_t kMaxTagLookahead = 80;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

std::string_view LocalPart(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

int ParsePositive(std::string_view text, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) return 0;
  return value;
}

// A cell's style: its "s", 0 (the default style) when it has none or a damaged one.
std::size_t StyleIndex(const pugi::xml_node& cell) {
  const std::string_view text = AttributeNamed(cell, "s").value();
  std::size_t style = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), style);
  return error == std::errc() && end == text.data() + text.size() ? style : 0;
}

}  // namespace

Status XlsxSheetStream::Feed(std::string_view piece) {
  if (done_) return Status::Ok();
  buffer_.append(piece);
  if (!inSheetData_) {
    if (Status status = FindSheetData(); !status) return status;
    if (!inSheetData_ || done_) return Status::Ok();
  }
  ScanTags(false);
  if (Status status = ParseFinishedRows(); !status) return status;
  if (buffer_.size() > kMaxPendingBytes) return Error{kWorkbookTooLarge};
  return Status::Ok();
}

Status XlsxSheetStream::Finish() {
  if (!done_) {
    if (!inSheetData_) return Error{kWorkbookCut};
    ScanTags(true);
    if (Status status = ParseFinishedRows(); !status) return status;
    if (!done_) return Error{kWorkbookCut};
  }
  if (bottom_ == 0 || right_ == 0) {
    sheet_.SetUsedRange(0, 0);
  } else {
    sheet_.SetUsedRange(bottom_ - top_ + 1, right_ - left_ + 1);
  }
  return Status::Ok();
}

Status XlsxSheetStream::FindSheetData() {
  std::size_t at = buffer_.find("sheetData");
  while (at != std::string::npos) {
    // The opening tag: "<sheetData" or "<x:sheetData", not a name that merely contains it.
    std::size_t lt = at;
    while (lt > 0 && IsNameChar(buffer_[lt - 1]) && at - lt < kMaxTagLookahead) --lt;
    if (lt > 0 && buffer_[lt - 1] == '<') break;
    at = buffer_.find("sheetData", at + 1);
  }
  if (at == std::string::npos) {
    if (buffer_.size() > kMaxHeaderBytes) return Error{kWorkbookBadXml};
    return Status::Ok();
  }
  const std::size_t gt = buffer_.find('>', at);
  if (gt == std::string::npos) return Status::Ok();  // the tag continues in the next piece
  ReadDimension(std::string_view(buffer_).substr(0, at));
  inSheetData_ = true;
  if (buffer_[gt - 1] == '/') {
    // <sheetData/>: a sheet without cells.
    done_ = true;
    buffer_.clear();
    return Status::Ok();
  }
  buffer_.erase(0, gt + 1);
  scanned_ = 0;
  return Status::Ok();
}

void XlsxSheetStream::ReadDimension(std::string_view header) {
  std::size_t at = header.find("dimension");
  if (at == std::string_view::npos) return;
  const std::size_t lt = header.rfind('<', at);
  const std::size_t gt = header.find('>', at);
  if (lt == std::string_view::npos || gt == std::string_view::npos || at - lt > kMaxTagLookahead) return;
  // Parsed on its own, so it must close itself: "<dimension ref=\"A1:F3\">" becomes "... />".
  std::string tag(header.substr(lt, gt - lt));
  if (tag.back() != '/') tag += '/';
  tag += '>';
  pugi::xml_document doc;
  if (!doc.load_buffer(tag.data(), tag.size(), kXmlParseOptions | pugi::parse_fragment)) return;
  const pugi::xml_node dimension = doc.first_child();
  if (LocalName(dimension.name()) != "dimension") return;
  const auto range = ParseCellRange(AttributeNamed(dimension, "ref").value());
  if (!range) return;
  top_ = range->first.row;
  left_ = range->first.column;
  bottom_ = range->last.row;
  right_ = range->last.column;
  // A one-cell dimension on an empty sheet ("A1") does not make it a one-cell range by itself.
  if (top_ == bottom_ && left_ == right_) bottom_ = right_ = 0;
}

void XlsxSheetStream::ScanTags(bool final) {
  while (dataEnd_ == std::string::npos) {
    const std::size_t lt = buffer_.find('<', scanned_);
    if (lt == std::string::npos) {
      scanned_ = buffer_.size();
      return;
    }
    std::size_t end = lt + 1;
    const bool closing = end < buffer_.size() && buffer_[end] == '/';
    if (closing) ++end;
    while (end < buffer_.size() && IsNameChar(buffer_[end]) && end - lt < kMaxTagLookahead) ++end;
    if (end == buffer_.size() && !final) {
      scanned_ = lt;  // the name may go on in the next piece
      return;
    }
    const std::string_view name =
        LocalPart(std::string_view(buffer_).substr(lt + 1 + closing, end - lt - 1 - closing));
    const char next = end < buffer_.size() ? buffer_[end] : '>';
    const bool endsName =
        next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    if (endsName && !closing && name == "row") rowStarts_.push_back(lt);
    if (endsName && closing && name == "sheetData") dataEnd_ = lt;
    scanned_ = lt + 1;
  }
}

Status XlsxSheetStream::ParseFinishedRows() {
  // Whole batches while rows keep coming; the rest once the sheet data has ended.
  while (rowStarts_.size() > 1 &&
         (rowStarts_.size() > kRowsPerBatch || rowStarts_.back() - rowStarts_.front() > kBatchBytes)) {
    const std::size_t count = std::min(rowStarts_.size() - 1, kRowsPerBatch);
    const std::size_t from = rowStarts_.front();
    const std::size_t to = rowStarts_[count];
    if (Status status = ParseRows(std::string_view(buffer_).substr(from, to - from)); !status) return status;
    buffer_.erase(0, to);
    rowStarts_.erase(rowStarts_.begin(), rowStarts_.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t& start : rowStarts_) start -= to;
    scanned_ -= to;
    if (dataEnd_ != std::string::npos) dataEnd_ -= to;
  }
  if (dataEnd_ == std::string::npos) return Status::Ok();
  if (!rowStarts_.empty()) {
    const std::size_t from = rowStarts_.front();
    if (Status status = ParseRows(std::string_view(buffer_).substr(from, dataEnd_ - from)); !status)
      return status;
  }
  rowStarts_.clear();
  buffer_.clear();
  done_ = true;
  return Status::Ok();
}

Status XlsxSheetStream::ParseRows(std::string_view rows) {
  pugi::xml_document doc;
  if (!doc.load_buffer(rows.data(), rows.size(), kXmlParseOptions | pugi::parse_fragment)) {
    return Error{kWorkbookBadXml};
  }
  const SheetLimits& limits = sheet_.limits();
  for (pugi::xml_node row : doc.children()) {
    if (row.type() != pugi::node_element) continue;
    if (LocalName(row.name()) != "row") return Error{kWorkbookBadXml};
    const pugi::xml_attribute rowNumber = AttributeNamed(row, "r");
    const int r = rowNumber ? ParsePositive(rowNumber.value(), kMaxSheetRow) : lastRow_ + 1;
    if (r < 1 || r > kMaxSheetRow) return Error{kWorkbookBadXml};
    lastRow_ = r;
    int lastColumn = 0;
    for (pugi::xml_node cell : row.children()) {
      if (cell.type() != pugi::node_element || LocalName(cell.name()) != "c") continue;
      int column = lastColumn + 1;
      if (const pugi::xml_attribute reference = AttributeNamed(cell, "r")) {
        const auto parsed = ParseCellReference(reference.value());
        if (!parsed || parsed->column == 0) return Error{kWorkbookBadXml};
        column = parsed->column;
      }
      if (column > kMaxSheetColumn) return Error{kWorkbookBadXml};
      lastColumn = column;
      if (r < top_ || column < left_) continue;  // above or left of the declared range
      bottom_ = std::max(bottom_, r);
      right_ = std::max(right_, column);
      const int sheetRow = r - top_ + 1;
      const int sheetColumn = column - left_ + 1;
      if (sheetRow > limits.maxRows || sheetColumn > limits.maxColumns) continue;
      const std::string_view type = AttributeNamed(cell, "t").value();
      if (type == "inlineStr") {
        sheet_.Put(sheetRow, sheetColumn, RichText(FirstChildNamed(cell, "is")));
        continue;
      }
      const pugi::xml_node value = FirstChildNamed(cell, "v");
      if (FirstChildNamed(cell, "f") && (!value || (rules_ != nullptr && rules_->formulaResultsStale))) {
        sheet_.MarkUnreadable(sheetRow, sheetColumn);
        continue;
      }
      sheet_.Put(sheetRow, sheetColumn, CellText(type, value.child_value(), StyleIndex(cell)));
    }
  }
  return Status::Ok();
}

std::string XlsxSheetStream::CellText(std::string_view type, std::string_view value,
                                      std::size_t style) const {
  if (type == "s") {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (error != std::errc() || end != value.data() + value.size() || index >= sharedStrings_.size())
      return {};
    return sharedStrings_[index];
  }
  if (type == "b") return value == "1" ? "TRUE" : "FALSE";
  if (type == "str" || type == "e" || type == "d") return std::string(value);
  if (value.empty()) return {};
  return rules_ != nullptr ? rules_->formats.DisplayStored(value, style) : GeneralNumberText(value);
}

}  // namespace tavir
