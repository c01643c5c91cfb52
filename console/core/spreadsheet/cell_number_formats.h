#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/spreadsheet/date_time_format.h"
#include "console/core/spreadsheet/number_format.h"

namespace tavir {

// The number formats of a workbook's cell styles, from either kind of workbook: the codes it
// defines by id, and for each style (in order) the id of its format. A cell names its style by
// index; its number shows through that style's format.
class CellNumberFormats {
 public:
  // More styles or formats than any workbook holds are damage; the rest is ignored.
  static constexpr std::size_t kMaxStyles = 65536;
  static constexpr std::size_t kMaxFormats = 65536;

  void SetDateSystem(DateSystem dates) { dates_ = dates; }
  // A code the workbook defines; it replaces a built-in one of the same id.
  void DefineFormat(int id, std::string code);
  // The next style, which shows numbers through format `formatId`.
  void AddStyle(int formatId);

  std::size_t styleCount() const { return styleFormats_.size(); }
  // The code of a style's format; "General" for a style the workbook does not have.
  std::string_view CodeOfStyle(std::size_t style) const;
  // `value` as displayed in a cell of style `style`.
  std::string Display(double value, std::size_t style) const;
  // The same for a number stored as text in a workbook; text that is no number stays as it is.
  std::string DisplayStored(std::string_view stored, std::size_t style) const;

 private:
  DateSystem dates_ = DateSystem::k1900;
  struct Defined {
    std::string code;
    NumberFormat format;
  };
  const NumberFormat& FormatOfStyle(std::size_t style) const;

  std::map<int, Defined> defined_;
  std::vector<int> styleFormats_;
};

}  // namespace tavir
