#include "console/core/spreadsheet/cell_number_formats.h"

#include "console/core/spreadsheet/builtin_number_formats.h"
#include "console/core/spreadsheet/cell_text.h"
#include "console/core/spreadsheet/number_format.h"

namespace tavir {

void CellNumberFormats::DefineFormat(int id, std::string code) {
  if (defined_.size() >= kMaxFormats && defined_.count(id) == 0) return;
  NumberFormat format(code);
  defined_.insert_or_assign(id, Defined{std::move(code), std::move(format)});
}

void CellNumberFormats::AddStyle(int formatId) {
  if (styleFormats_.size() < kMaxStyles) styleFormats_.push_back(formatId);
}

std::string_view CellNumberFormats::CodeOfStyle(std::size_t style) const {
  if (style >= styleFormats_.size()) return BuiltInNumberFormat(0);
  const int id = styleFormats_[style];
  if (const auto defined = defined_.find(id); defined != defined_.end()) return defined->second.code;
  return BuiltInNumberFormat(id);
}

const NumberFormat& CellNumberFormats::FormatOfStyle(std::size_t style) const {
  // The built-in formats, parsed once for every workbook.
  static const std::vector<NumberFormat> kBuiltIn = [] {
    std::vector<NumberFormat> formats;
    for (int id = 0; id < kBuiltInFormatIds; ++id) formats.emplace_back(BuiltInNumberFormat(id));
    return formats;
  }();
  const int id = style < styleFormats_.size() ? styleFormats_[style] : 0;
  if (const auto defined = defined_.find(id); defined != defined_.end()) return defined->second.format;
  return id >= 0 && id < kBuiltInFormatIds ? kBuiltIn[static_cast<std::size_t>(id)] : kBuiltIn[0];
}

std::string CellNumberFormats::Display(double value, std::size_t style) const {
  return FormatOfStyle(style).Format(value, dates_);
}

std::string CellNumberFormats::DisplayStored(std::string_view stored, std::size_t style) const {
  const NumberFormat& format = FormatOfStyle(style);
  // Most cells are General, and most of those whole numbers that need no conversion.
  if (format.general()) return GeneralNumberText(stored);
  const std::optional<double> value = ParseStoredNumber(stored);
  return value ? format.Format(*value, dates_) : std::string(stored);
}

}  // namespace tavir
