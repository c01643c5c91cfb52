#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavir {

class CellNumberFormats;
class SharedStrings;

// The longest text a spreadsheet program keeps in a cell is 32767 characters; in UTF-8 up to four
// bytes each. Anything longer is no workbook such a program wrote.
inline constexpr std::size_t kMaxCellTextBytes = 4u * 32767;

// One cell of a worksheet as the file stores it: its type attribute ("s" shared string, "inlineStr",
// "b", "str", "e", "d", or none for a number), its raw value (the <v> text, or the inline string's
// text) and its style index (the "s" attribute, an index into the workbook's cell formats; 0 when
// absent).
struct XlsxCell {
  std::string_view type;
  std::string_view value;
  int style = 0;
};

// The cell as a spreadsheet program displays it: shared strings looked up, booleans as TRUE or FALSE,
// numbers through the number format of the cell's style in `formats` (General without them).
std::string XlsxCellText(const XlsxCell& cell, const SharedStrings& sharedStrings,
                         const CellNumberFormats* formats = nullptr);

}  // namespace tavir
