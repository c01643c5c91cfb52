#include "console/core/spreadsheet/xls_reader/biff_records.h"

#include <bit>
#include <cstring>

#include "common/unicode_text.h"

namespace tavir {
namespace {

constexpr std::size_t kRecordHeaderBytes = 4;
// String flags: 16-bit characters, rich-text runs follow the length, phonetic data follows them.
constexpr std::uint8_t kHighBytes = 0x01;
constexpr std::uint8_t kPhonetic = 0x04;
constexpr std::uint8_t kRichText = 0x08;
// A cell holds at most this many characters.
constexpr std::size_t kMaxCharacters = 32767;

}  // namespace

std::uint16_t BiffU16(std::span<const std::uint8_t> data, std::size_t at) {
  if (at + 2 > data.size()) return 0;
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::uint32_t BiffU32(std::span<const std::uint8_t> data, std::size_t at) {
  if (at + 4 > data.size()) return 0;
  return static_cast<std::uint32_t>(BiffU16(data, at)) | static_cast<std::uint32_t>(BiffU16(data, at + 2))
                                                             << 16;
}

double BiffDouble(std::span<const std::uint8_t> data, std::size_t at) {
  const std::uint64_t bits = std::uint64_t{BiffU32(data, at)} | std::uint64_t{BiffU32(data, at + 4)} << 32;
  return std::bit_cast<double>(bits);
}

double BiffRkNumber(std::uint32_t rk) {
  double value = 0;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    value = std::bit_cast<double>(std::uint64_t{rk & 0xFFFFFFFCu} << 32);
  }
  return rk & 0x01 ? value / 100 : value;
}

std::optional<BiffRecord> BiffRecordReader::Next() {
  if (at_ + kRecordHeaderBytes > stream_.size()) return std::nullopt;
  const std::uint16_t type = BiffU16(stream_, at_);
  const std::size_t length = BiffU16(stream_, at_ + 2);
  if (at_ + kRecordHeaderBytes + length > stream_.size()) return std::nullopt;
  BiffRecord record{type, stream_.subspan(at_ + kRecordHeaderBytes, length)};
  at_ += kRecordHeaderBytes + length;
  return record;
}

std::vector<std::span<const std::uint8_t>> BiffRecordReader::Continues() const {
  std::vector<std::span<const std::uint8_t>> pieces;
  BiffRecordReader ahead = *this;
  for (std::optional<BiffRecord> next = ahead.Next(); next && next->type == biff::kContinue;
       next = ahead.Next())
    pieces.push_back(next->data);
  return pieces;
}

std::optional<std::string> ReadBiffString(const std::vector<std::span<const std::uint8_t>>& pieces,
                                          std::size_t at, std::size_t lengthBytes) {
  if (pieces.empty()) return std::nullopt;
  std::span<const std::uint8_t> piece = pieces[0];
  if (at + lengthBytes + 1 > piece.size()) return std::nullopt;
  const std::size_t characters = lengthBytes == 1 ? piece[at] : BiffU16(piece, at);
  if (characters > kMaxCharacters) return std::nullopt;
  at += lengthBytes;
  std::uint8_t flags = piece[at++];
  if (flags & kRichText) at += 2;
  if (flags & kPhonetic) at += 4;
  std::u16string text;
  std::size_t next = 1;
  while (text.size() < characters) {
    if (at >= piece.size()) {
      // The characters go on in the next CONTINUE record, behind a flags byte of their own.
      if (next >= pieces.size() || pieces[next].empty()) return std::nullopt;
      piece = pieces[next++];
      flags = piece[0];
      at = 1;
      continue;
    }
    if (flags & kHighBytes) {
      if (at + 2 > piece.size()) return std::nullopt;
      text += static_cast<char16_t>(BiffU16(piece, at));
      at += 2;
    } else {
      text += static_cast<char16_t>(piece[at++]);
    }
  }
  return Utf16ToUtf8(text);
}

}  // namespace tavir
