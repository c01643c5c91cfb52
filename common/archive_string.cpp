#include "common/archive_string.h"

#include <span>

#include "common/ansi_codec.h"
#include "common/unicode_text.h"

namespace tavir {
namespace {

// The escape byte and the u16/u32 values that announce the next, wider length form.
constexpr std::uint8_t kLengthEscape8 = 0xFF;
constexpr std::uint16_t kLengthEscape16 = 0xFFFF;
constexpr std::uint32_t kLengthEscape32 = 0xFFFFFFFF;
// In place of a u16 length: "what follows is UTF-16". Never a u16 length itself in written form.
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;

// The part of the length after the escape byte: the u16, and the wider forms it announces.
bool ReadWideLength(ByteReader& in, std::uint16_t first, std::uint64_t& length) {
  if (first != kLengthEscape16) {
    length = first;
    return true;
  }
  std::uint32_t dword;
  if (!in.ReadU32(dword)) return false;
  if (dword != kLengthEscape32) {
    length = dword;
    return true;
  }
  std::uint32_t low, high;
  if (!in.ReadU32(low) || !in.ReadU32(high)) return false;
  length = (static_cast<std::uint64_t>(high) << 32) | low;
  return true;
}

std::optional<std::string> ReadAt(ByteReader& in) {
  bool unicode = false;
  std::uint64_t length;
  std::uint8_t byte;
  if (!in.ReadU8(byte)) return std::nullopt;
  if (byte != kLengthEscape8) {
    length = byte;
  } else {
    std::uint16_t word;
    if (!in.ReadU16(word)) return std::nullopt;
    if (word == kUnicodeMarker) {
      // The length starts over after the marker. A second 0xFFFE here is a plain length: a
      // marker is only meaningful once, and taking it as a length keeps every input finite.
      unicode = true;
      if (!in.ReadU8(byte)) return std::nullopt;
      if (byte != kLengthEscape8) {
        length = byte;
      } else {
        if (!in.ReadU16(word) || !ReadWideLength(in, word, length)) return std::nullopt;
      }
    } else if (!ReadWideLength(in, word, length)) {
      return std::nullopt;
    }
  }

  const std::size_t unitSize = unicode ? 2 : 1;
  if (length > in.Remaining() / unitSize) return std::nullopt;
  std::span<const std::uint8_t> bytes;
  if (!in.View(static_cast<std::size_t>(length) * unitSize, bytes)) return std::nullopt;

  if (!unicode)
    return AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return Utf16ToUtf8(units);
}

}  // namespace

void ArchiveString::WriteLength(ByteWriter& out, std::uint64_t length) {
  if (length < kLengthEscape8) {
    out.PutU8(static_cast<std::uint8_t>(length));
    return;
  }
  out.PutU8(kLengthEscape8);
  if (length < kUnicodeMarker) {
    out.PutU16(static_cast<std::uint16_t>(length));
    return;
  }
  out.PutU16(kLengthEscape16);
  if (length < kLengthEscape32) {
    out.PutU32(static_cast<std::uint32_t>(length));
    return;
  }
  out.PutU32(kLengthEscape32);
  out.PutU32(static_cast<std::uint32_t>(length & 0xFFFFFFFFu));
  out.PutU32(static_cast<std::uint32_t>(length >> 32));
}

void ArchiveString::Write(ByteWriter& out, std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  out.PutU8(kLengthEscape8);
  out.PutU16(kUnicodeMarker);
  WriteLength(out, units.size());
  for (char16_t unit : units) out.PutU16(static_cast<std::uint16_t>(unit));
}

std::optional<std::string> ArchiveString::Read(ByteReader& in) {
  const std::size_t start = in.Position();
  std::optional<std::string> text = ReadAt(in);
  if (!text) in.Seek(start);
  return text;
}

bool ArchiveString::ReadInto(ByteReader& in, std::string& out) {
  std::optional<std::string> text = Read(in);
  if (!text) return false;
  out = std::move(*text);
  return true;
}

}  // namespace tavir
