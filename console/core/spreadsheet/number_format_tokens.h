#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavir {

// One piece of a number format code, as a spreadsheet program reads it.
enum class FormatTokenKind {
  kLiteral,       // text shown as it stands: quoted text, escaped characters, "$", "-", spaces …
  kDigit,         // '0', '#' or '?'
  kDecimalPoint,  // '.'
  kComma,         // ',': thousands separator between digits, a division by 1000 after them
  kPercent,       // '%'
  kExponent,      // "E+" or "E-" (the sign in `text`)
  kGeneral,       // "General"
  kTextValue,     // '@'
  kDatePart,      // y, m (month), M (minute), d, h, s: `letter` repeated `count` times
  kSubsecond,     // ".0", ".00", ".000" after seconds: `count` digits
  kElapsed,       // [h], [mm], [ss]: whole hours, minutes or seconds since 0
  kAmPm,          // "AM/PM", "A/P", "上午/下午": `text` before noon, `after` from noon on
};

struct FormatToken {
  FormatTokenKind kind = FormatTokenKind::kLiteral;
  std::string text;
  std::string after;
  char letter = 0;
  int count = 0;
};

// One section of a format code; codes have up to four: positive, negative, zero, text.
struct FormatSection {
  std::vector<FormatToken> tokens;
  bool isDate = false;
};

// The sections of a format code. Colours, conditions and locale tags in brackets are dropped (a
// currency tag "[$¥-804]" gives its symbol); "_x" is a space, "*x" fills nothing.
std::vector<FormatSection> ParseNumberFormat(std::string_view code);

}  // namespace tavir
