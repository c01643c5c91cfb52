#pragma once

#include <string_view>

#include "common/result.h"
#include "console/core/spreadsheet/sheet_texts.h"

namespace tavir {

// The first worksheet as the ".xls" reader program wrote it (xls_reader_format.h). Anything that
// does not follow the form exactly, or a cell outside the used range or the limits, is refused with
// kWorkbookReaderGarbled.
Result<SheetTexts> ParseXlsReaderOutput(std::string_view output, const SheetLimits& limits);

}  // namespace tavir
