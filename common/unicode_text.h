#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavir {

// Texts inside the program are UTF-8; files written for Windows carry UTF-16LE. These conversions
// never fail: anything that is not a valid character becomes U+FFFD, so a damaged text shows up as
// visible replacement marks instead of stopping the read or being silently shortened.

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// One character decoded from the front of a UTF-8 text.
struct Utf8Char {
  char32_t codePoint;  // kReplacementCharacter when !valid
  std::size_t length;  // bytes consumed, at least 1
  bool valid;
};

// Decodes the first character of `text` (which must not be empty). An invalid sequence (stray
// continuation byte, overlong form, encoded surrogate, value above U+10FFFF, cut-off sequence)
// consumes its maximal valid prefix, at least one byte: the usual "one U+FFFD per maximal
// subpart" rule, so the next real character is never swallowed.
Utf8Char DecodeUtf8Char(std::string_view text);

// Appends the UTF-8 form of `codePoint`; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-16 code units to UTF-8. An unpaired surrogate becomes one U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16 code units. Each invalid sequence (see DecodeUtf8Char) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace tavir
