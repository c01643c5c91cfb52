#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/byte_io.h"

namespace tavir {

// The length-prefixed string of the fixture library, venue and show-list files.
//
// Written form: the marker FF FE FF (0xFF, then 0xFFFE little-endian: "the text is UTF-16"), the
// length in UTF-16 code units in its shortest form (below), then the UTF-16LE code units, no
// terminator. Length forms: one byte when below 0xFF; FF + u16 when below 0xFFFE; FF FFFF + u32
// when below 0xFFFFFFFF; FF FFFF FFFFFFFF + u64 otherwise.
//
// Read form: the marker is optional. Without it the same length forms count bytes of 8-bit text
// in the ANSI code page (GBK), converted to UTF-8. Longer-than-needed length forms are accepted.
//
// Texts in the program are UTF-8; conversion happens here, at the file boundary (invalid UTF-8 and
// unpaired surrogates become U+FFFD, see unicode_text.h).
class ArchiveString {
 public:
  // Appends `utf8` in the written form above.
  static void Write(ByteWriter& out, std::string_view utf8);

  // Appends only the length prefix, in its shortest form.
  static void WriteLength(ByteWriter& out, std::uint64_t length);

  // Reads one string. Returns nothing, with the reader back where it was, when the data ends
  // inside the string or its length runs past the end of the data: the length is checked against
  // what is there before anything is allocated, so a hostile length costs nothing.
  static std::optional<std::string> Read(ByteReader& in);

  // Read into a record's field: false, with `out` unchanged, where Read returns nothing.
  static bool ReadInto(ByteReader& in, std::string& out);
};

}  // namespace tavir
