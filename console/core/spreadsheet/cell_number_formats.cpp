#include "console/core/spreadsheet/cell_number_formats.h"

#include "console/core/spreadsheet/builtin_number_formats.h"
#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/number_format.h"

namespace tavir {

void CellNumberFormats::DefineFormat(int id, std::string code) {
  if (defined_.size() >= kMaxFormats && defined_.count(id) == 0) return;
  defined_[id] = std::move(code);
}

void CellNumberFormats::AddStyle(int formatId) {
  if (styleFormats_.size() < kMaxStyles) styleFormats_.push_back(formatId);
}

std::string_view CellNumberFormats::CodeOfStyle(std::size_t style) const {
  if (style >= styleFormats_.size()) return BuiltInNumberFormat(0);
  const int id = styleFormats_[style];
  if (const auto defined = defined_.find(id); defined != defined_.end()) return defined->second;
  return BuiltInNumberFormat(id);
}

std::string CellNumberFormats::Display(double value, std::size_t style) const {
  return FormatNumber(value, CodeOfStyle(style), dates_);
}

std::string CellNumberFormats::DisplayStored(std::string_view stored, std::size_t style) const {
  const std::optional<double> value = ParseStoredNumber(stored);
  return value ? Display(*value, style) : std::string(stored);
}

}  // namespace tavir
