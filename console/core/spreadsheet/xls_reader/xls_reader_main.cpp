// tavir-xls-reader ROWS COLUMNS WORKBOOK: writes the first worksheet of the ".xls" WORKBOOK, at most
// ROWS rows and COLUMNS columns of it, on standard output in the form xls_reader_format.h describes.
// The console starts it for every ".xls" it imports and trusts nothing it writes.

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_reader/xls_first_sheet.h"
#include "console/core/spreadsheet/xls_reader_format.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVIR_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAVIR_UNDER_SANITIZER 1
#endif
#endif

namespace {

using namespace tavir;

bool ParseCount(std::string_view text, int most, int& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc{} && end == text.data() + text.size() && count >= 1 && count <= most;
}

// FreeXL allocates the whole cell grid a header claims; a cap keeps such a file from taking the
// machine's memory. The address and thread sanitizers reserve far more address space than they use,
// so their builds go without.
void LimitResources() {
#ifndef TAVIR_UNDER_SANITIZER
  const rlimit memory{1ul << 30, 1ul << 30};
  setrlimit(RLIMIT_AS, &memory);
#endif
  const rlimit cpu{60, 60};
  setrlimit(RLIMIT_CPU, &cpu);
}

bool WriteSheet(const SheetTexts& sheet) {
  std::string out;
  out += kXlsCellsHeader;
  out += '\n' + std::to_string(sheet.usedRows()) + ' ' + std::to_string(sheet.usedColumns()) + '\n';
  const SheetLimits& limits = sheet.limits();
  for (int row = 1; row <= std::min(sheet.usedRows(), limits.maxRows); ++row) {
    for (int column = 1; column <= std::min(sheet.usedColumns(), limits.maxColumns); ++column) {
      const std::string& text = sheet.Text(row, column);
      if (text.empty()) continue;
      out += std::to_string(row) + ' ' + std::to_string(column) + ' ' + std::to_string(text.size()) + '\n';
      out += text;
      out += '\n';
    }
  }
  for (const CellReference& cell : sheet.unreadableCells()) {
    out += kXlsUnreadablePrefix;
    out += std::to_string(cell.row) + ' ' + std::to_string(cell.column) + '\n';
  }
  out += kXlsCellsEnd;
  out += '\n';
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  SheetLimits limits;
  if (argc != 4 || !ParseCount(argv[1], kMaxXlsUsedRows, limits.maxRows) ||
      !ParseCount(argv[2], kMaxXlsUsedColumns, limits.maxColumns)) {
    std::fputs("usage: tavir-xls-reader ROWS COLUMNS WORKBOOK.xls\n", stderr);
    return 2;
  }
  LimitResources();
  Result<SheetTexts> sheet = ReadXlsFirstSheet(argv[3], limits);
  if (!sheet)
    return sheet.error().message == kWorkbookNoSheet ? kXlsReaderExitNoSheet : kXlsReaderExitDamaged;
  return WriteSheet(sheet.value()) ? 0 : 1;
}
