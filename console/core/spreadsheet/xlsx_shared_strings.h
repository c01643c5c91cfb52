#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "console/core/spreadsheet/xml_tokenizer.h"

namespace tavir {

// The shared-string table of a workbook, kept compact: all texts end to end in one buffer, and
// where each ends. Counts and bytes are capped, so a part that inflates to millions of tiny strings
// is refused instead of growing a table of string objects.
class SharedStrings {
 public:
  static constexpr std::size_t kMaxCount = std::size_t{1} << 21;
  static constexpr std::size_t kMaxBytes = 32u * 1024 * 1024;

  std::size_t size() const { return ends_.size(); }
  // Nothing for an index outside the table.
  std::optional<std::string_view> At(std::size_t index) const;
  // False when the table is full (by count or bytes).
  bool Add(std::string_view text);

 private:
  std::string texts_;
  std::vector<std::uint32_t> ends_;
};

// Fills a table from the "sst" part as it is inflated: each <si>'s text (its <t>, or its runs'
// <t>s in order; phonetic hints (<rPh>) are not shown by spreadsheet programs and are skipped).
class SharedStringsReader : private XmlTokenHandler {
 public:
  explicit SharedStringsReader(SharedStrings& table) : table_(table), tokenizer_(*this) {}

  Status Feed(std::string_view piece) { return tokenizer_.Feed(piece); }
  Status Finish() { return tokenizer_.Finish(); }

 private:
  Status StartElement(std::string_view name, const XmlAttributes& attributes) override;
  Status EndElement(std::string_view name) override;
  Status Text(std::string_view text) override;

  SharedStrings& table_;
  XmlTokenizer tokenizer_;
  bool inItem_ = false;
  int phoneticDepth_ = 0;
  int textDepth_ = 0;
  std::string item_;
};

}  // namespace tavir
