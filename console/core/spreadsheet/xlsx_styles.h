#pragma once

#include <string_view>

#include "console/core/spreadsheet/cell_number_formats.h"

namespace tavir {

// The number formats of an ".xlsx" workbook's cell styles, from its styles part: the codes of
// <numFmts> and the numFmtId of each <xf> in <cellXfs>, whose position a cell's "s" names. A part
// that cannot be parsed gives no styles, so every number shows as General.
CellNumberFormats ParseXlsxStyles(std::string_view xml);

}  // namespace tavir
