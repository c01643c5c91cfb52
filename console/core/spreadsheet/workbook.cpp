#include "console/core/spreadsheet/workbook.h"

#include <algorithm>
#include <array>

#include "common/file_io.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_workbook.h"
#include "console/core/spreadsheet/xlsx_workbook.h"

namespace tavir {
namespace {

constexpr std::array<std::uint8_t, 4> kZipMagic{'P', 'K', 3, 4};
// The compound document that holds a binary workbook.
constexpr std::array<std::uint8_t, 8> kCompoundMagic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

template <std::size_t N>
bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& magic) {
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

Result<std::unique_ptr<Workbook>> OpenWorkbook(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxWorkbookBytes);
  if (file.outcome == CappedFile::Outcome::kTooLarge) return Error{kWorkbookTooLarge};
  if (file.outcome != CappedFile::Outcome::kRead) return Error{kWorkbookUnreadable};
  if (StartsWith(file.bytes, kZipMagic)) return XlsxWorkbook::Open(std::move(file.bytes));
  if (StartsWith(file.bytes, kCompoundMagic)) return XlsWorkbook::Open(path);
  return Error{kWorkbookNotAWorkbook};
}

}  // namespace tavir
