#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/spreadsheet/cell_number_formats.h"

namespace tavir {

// A cell of a worksheet as a BIFF8 workbook stream stores it.
struct XlsCell {
  enum class Kind {
    kNumber,       // `number`, shown through the cell's style
    kBoolean,      // `number` 0 or 1
    kError,        // `text` the error as shown ("#DIV/0!")
    kText,         // a text cell; its text comes from the shared strings
    kFormulaText,  // a formula's text result in `text`
    kUnreadable,   // a formula whose result the stream does not hold
  };
  int row = 0;  // 0-based
  int column = 0;
  std::uint16_t style = 0;
  Kind kind = Kind::kNumber;
  double number = 0;
  std::string text;
};

// The parts of a BIFF8 ("Excel 97-2003") workbook stream that FreeXL does not give: each cell's
// style and its formats, the date system, and the results that formulas store. Everything is
// checked against the stream; a damaged record ends the walk instead of being trusted.
class Biff8Workbook {
 public:
  // Nothing for a stream that is not BIFF8 (older versions) or is encrypted.
  static std::optional<Biff8Workbook> Read(std::span<const std::uint8_t> stream);

  const CellNumberFormats& formats() const { return formats_; }
  // The sheets in the workbook's order: their names and where their records start.
  struct Sheet {
    std::string name;
    std::uint32_t offset = 0;
  };
  const std::vector<Sheet>& sheets() const { return sheets_; }

  // Calls `visit` for each cell of the sheet with a value (or a formula), in the stream's order.
  // False when the sheet's records do not start where the workbook says.
  bool VisitCells(const Sheet& sheet, const std::function<void(const XlsCell&)>& visit) const;

  // A cell's text as a spreadsheet program shows it; for kText the caller supplies it.
  std::string DisplayedText(const XlsCell& cell) const;

 private:
  explicit Biff8Workbook(std::span<const std::uint8_t> stream) : stream_(stream) {}

  std::span<const std::uint8_t> stream_;
  CellNumberFormats formats_;
  std::vector<Sheet> sheets_;
};

}  // namespace tavir
