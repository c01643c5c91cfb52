#include "console/core/spreadsheet/xls_reader_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_reader_format.h"

namespace tavir {
namespace {

// Reads the output front to back; every take fails rather than run past the end.
class OutputCursor {
 public:
  explicit OutputCursor(std::string_view rest) : rest_(rest) {}

  bool AtEnd() const { return rest_.empty(); }

  std::optional<std::string_view> Line() {
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return line;
  }

  std::optional<std::string_view> Bytes(std::size_t count) {
    if (rest_.size() < count + 1 || rest_[count] != '\n') return std::nullopt;
    std::string_view bytes = rest_.substr(0, count);
    rest_.remove_prefix(count + 1);
    return bytes;
  }

 private:
  std::string_view rest_;
};

// "12", never "+12", "012" or "-1"; at most `most`.
std::optional<std::size_t> Number(std::string_view text, std::size_t most) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value > most) return std::nullopt;
  return value;
}

// Numbers separated by single spaces, exactly `N` of them.
template <std::size_t N>
std::optional<std::array<std::size_t, N>> Numbers(std::string_view line,
                                                  const std::array<std::size_t, N>& most) {
  std::array<std::size_t, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    std::string_view token = line;
    if (i + 1 < N) {
      const std::size_t space = line.find(' ');
      if (space == std::string_view::npos) return std::nullopt;
      token = line.substr(0, space);
      line.remove_prefix(space + 1);
    }
    const std::optional<std::size_t> value = Number(token, most[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return values;
}

}  // namespace

Result<SheetTexts> ParseXlsReaderOutput(std::string_view output, const SheetLimits& limits) {
  const Error garbled{kWorkbookReaderGarbled};
  OutputCursor cursor(output);
  if (cursor.Line() != kXlsCellsHeader) return garbled;
  const std::optional<std::string_view> rangeLine = cursor.Line();
  if (!rangeLine) return garbled;
  const auto range = Numbers<2>(*rangeLine, {kMaxXlsUsedRows, kMaxXlsUsedColumns});
  if (!range) return garbled;
  SheetTexts sheet(limits);
  sheet.SetUsedRange(static_cast<int>((*range)[0]), static_cast<int>((*range)[1]));
  const auto lastRow =
      static_cast<std::size_t>(std::clamp(std::min(sheet.usedRows(), limits.maxRows), 0, kMaxXlsUsedRows));
  const auto lastColumn = static_cast<std::size_t>(
      std::clamp(std::min(sheet.usedColumns(), limits.maxColumns), 0, kMaxXlsUsedColumns));
  while (true) {
    const std::optional<std::string_view> line = cursor.Line();
    if (!line) return garbled;
    if (*line == kXlsCellsEnd) break;
    if (line->starts_with(kXlsUnreadablePrefix)) {
      const auto cell = Numbers<2>(line->substr(kXlsUnreadablePrefix.size()), {lastRow, lastColumn});
      if (!cell || (*cell)[0] == 0 || (*cell)[1] == 0) return garbled;
      sheet.MarkUnreadable(static_cast<int>((*cell)[0]), static_cast<int>((*cell)[1]));
      continue;
    }
    const auto cell = Numbers<3>(*line, {lastRow, lastColumn, kMaxXlsCellBytes});
    if (!cell || (*cell)[0] == 0 || (*cell)[1] == 0) return garbled;
    const std::optional<std::string_view> text = cursor.Bytes((*cell)[2]);
    if (!text) return garbled;
    if (!sheet.Put(static_cast<int>((*cell)[0]), static_cast<int>((*cell)[1]), std::string(*text)))
      return Error{kWorkbookTooLarge};
  }
  if (!cursor.AtEnd()) return garbled;
  return sheet;
}

}  // namespace tavir
