// Fuzzes what the ".xls" reader program reads itself beside FreeXL: the compound document around the
// workbook stream, and the BIFF8 records of formats, styles, sheets and cells. The input is tried
// both as a whole file and as a bare workbook stream, so the records are reached without first
// having to grow a valid compound document. No crash, no hang, no huge allocation, and no text
// longer than a cell holds.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/spreadsheet/xls_reader/biff8_sheet_cells.h"
#include "console/core/spreadsheet/xls_reader/compound_file.h"

using namespace tavir;

namespace {

// A cell's text is at most 32767 characters of up to three bytes; a number's shown text is short.
constexpr std::size_t kMaxTextBytes = 3 * 32767;

void ReadWorkbookStream(std::span<const std::uint8_t> stream) {
  const std::optional<Biff8Workbook> workbook = Biff8Workbook::Read(stream);
  if (!workbook) return;
  for (const Biff8Workbook::Sheet& sheet : workbook->sheets()) {
    workbook->VisitCells(sheet, [&](const XlsCell& cell) {
      if (workbook->DisplayedText(cell).size() > kMaxTextBytes) std::abort();
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  if (const std::optional<std::vector<std::uint8_t>> stream = ReadCompoundStream(input, "Workbook")) {
    if (stream->size() > size) std::abort();
    ReadWorkbookStream(*stream);
  }
  ReadWorkbookStream(input);
  return 0;
}
