#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tavir::testing {

// A number shown through a format: a code, or a built-in format id when `code` is empty.
struct FormattedNumber {
  double value = 0;
  std::string code;
  int builtInId = 0;
};
// A formula as scripts write it: without a computed result.
struct Formula {
  std::string formula;
};

// A cell as a spreadsheet program stores it: empty, text, number, TRUE/FALSE, formatted number or
// formula.
using Cell = std::variant<std::monostate, std::string, double, bool, FormattedNumber, Formula>;
using CellRows = std::vector<std::vector<Cell>>;

struct XlsxOptions {
  // Streams rows to disk and stores texts inline instead of in the shared strings.
  bool constantMemory = false;
  // Where the first cell goes (0-based), so the used range need not start at A1.
  int firstRow = 0;
  int firstColumn = 0;
};

// Writes `rows` as the first worksheet of a new workbook through libxlsxwriter.
void WriteXlsx(const std::filesystem::path& path, const CellRows& rows, const XlsxOptions& options = {});

// A zip whose parts are exactly these (name → content), for packages no spreadsheet program writes.
void WriteZip(const std::filesystem::path& path, const std::map<std::string, std::string>& parts);

// The parts of a minimal workbook around a hand-written sheet part (and shared strings when given).
std::map<std::string, std::string> MinimalPackage(const std::string& sheetXml,
                                                  const std::string& sharedStringsXml = {});

// `<worksheet ...><sheetData>rows</sheetData></worksheet>`, optionally with a dimension.
std::string SheetXml(const std::string& rows, const std::string& dimension = {});

}  // namespace tavir::testing
