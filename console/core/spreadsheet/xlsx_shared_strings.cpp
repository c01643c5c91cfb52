#include "console/core/spreadsheet/xlsx_shared_strings.h"

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xlsx_cell.h"

namespace tavir {

std::optional<std::string_view> SharedStrings::At(std::size_t index) const {
  if (index >= ends_.size()) return std::nullopt;
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(texts_).substr(begin, ends_[index] - begin);
}

bool SharedStrings::Add(std::string_view text) {
  if (ends_.size() >= kMaxCount || texts_.size() + text.size() > kMaxBytes) return false;
  texts_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
  return true;
}

Status SharedStringsReader::StartElement(std::string_view name, const XmlAttributes& /*attributes*/) {
  if (name == "si") {
    if (inItem_) return Error{kWorkbookBadXml};
    inItem_ = true;
    item_.clear();
  } else if (inItem_ && name == "rPh") {
    ++phoneticDepth_;
  } else if (inItem_ && name == "t") {
    ++textDepth_;
  }
  return Status::Ok();
}

Status SharedStringsReader::EndElement(std::string_view name) {
  if (name == "si" && inItem_) {
    inItem_ = false;
    phoneticDepth_ = textDepth_ = 0;
    if (!table_.Add(item_)) return Error{kWorkbookTooLarge};
  } else if (inItem_ && name == "rPh") {
    --phoneticDepth_;
  } else if (inItem_ && name == "t") {
    --textDepth_;
  }
  return Status::Ok();
}

Status SharedStringsReader::Text(std::string_view text) {
  if (!inItem_ || textDepth_ <= 0 || phoneticDepth_ > 0) return Status::Ok();
  if (item_.size() + text.size() > kMaxCellTextBytes) return Error{kWorkbookTooLarge};
  item_.append(text);
  return Status::Ok();
}

}  // namespace tavir
