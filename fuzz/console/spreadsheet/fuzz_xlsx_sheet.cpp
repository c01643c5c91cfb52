// Fuzzes the worksheet XML as it streams in: the first byte picks the piece size, the rest is the
// part. The sheet read in pieces must equal the sheet read in one go, so a row or tag split across
// pieces is never lost or read twice.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/spreadsheet/xlsx_sheet_stream.h"
#include "fuzz/console/spreadsheet/sheet_checks.h"

using namespace tavir;

namespace {

struct Outcome {
  bool ok = false;
  std::string reason;
  SheetTexts sheet{kFuzzLimits};
};

Outcome ReadInPieces(std::string_view xml, std::size_t piece, const SharedStrings& strings) {
  Outcome outcome;
  XlsxSheetStream stream(strings, outcome.sheet);
  for (std::size_t at = 0; at < xml.size(); at += piece) {
    Status fed = stream.Feed(xml.substr(at, piece));
    if (!fed) {
      outcome.reason = fed.message();
      return outcome;
    }
  }
  Status finished = stream.Finish();
  outcome.ok = finished.ok();
  outcome.reason = finished.message();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
  SharedStrings strings;
  for (const char* text : {"zero", "one", ""}) strings.Add(text);
  const Outcome whole = ReadInPieces(xml, std::max<std::size_t>(xml.size(), 1), strings);
  const Outcome pieces = ReadInPieces(xml, piece, strings);
  if (whole.ok != pieces.ok) std::abort();
  if (!whole.ok) {
    CheckRefusal(whole.reason);
    return 0;
  }
  CheckSheet(whole.sheet);
  if (whole.sheet.usedRows() != pieces.sheet.usedRows() ||
      whole.sheet.usedColumns() != pieces.sheet.usedColumns()) {
    std::abort();
  }
  for (int r = 1; r <= kFuzzLimits.maxRows; ++r) {
    for (int c = 1; c <= kFuzzLimits.maxColumns; ++c) {
      if (whole.sheet.Text(r, c) != pieces.sheet.Text(r, c)) std::abort();
    }
  }
  return 0;
}
