/*
 * Checks the conversions between UTF-16 and UTF-8 and the single code point encoder. Valid text
 * converts exactly, and each ill-formed piece becomes the replacement character U+FFFD. Every
 * Unicode scalar value must also survive a UTF-8 to UTF-16 to UTF-8 round trip.
 */
#include "common/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavir {
namespace {

TEST(Utf16ToUtf8, ConvertsValidTextAndReplacesEachUnpairedSurrogate) {
  struct Case {
    const char* what;
    std::u16string in;
    std::string out;
  };
  // A high surrogate pairs only with the low one right after it. A second high, a low first, or
  // the end of the text leaves a surrogate unpaired, and each one gives one replacement. The NUL
  // case shows that the length, not a terminator, bounds the input.
  const Case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"V1.0", "V1.0"},
      {"two- and three-byte forms", u"é灯具", "\xC3\xA9\xE7\x81\xAF\xE5\x85\xB7"},
      {"surrogate pair", u"a\U0001F600b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {"embedded NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"lone high surrogate", std::u16string{u'a', char16_t(0xD83D), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"lone low surrogate", std::u16string{char16_t(0xDE00), u'b'},
       "\xEF\xBF\xBD"
       "b"},
      {"high surrogate at the end", std::u16string{u'a', char16_t(0xD800)}, "a\xEF\xBF\xBD"},
      {"pair in the wrong order", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two highs then a low: the second pairs",
       std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"U+FFFF is a character", std::u16string{char16_t(0xFFFF)}, "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out) << c.what;
}

TEST(Utf8ToUtf16, ConvertsValidTextAndReplacesEachMaximalInvalidSubpart) {
  struct Case {
    const char* what;
    std::string in;
    std::u16string out;
  };
  const char16_t r = u'\uFFFD';
  // Replacements follow the maximal subpart rule. A lead byte plus the continuation bytes that
  // could still complete it form one replacement, as in the cut-off cases. When a second byte
  // rules the sequence out, as with overlong, surrogate or too-large forms, every byte becomes its
  // own replacement.
  const Case cases[] = {
      {"ascii", "LIB-TRT", u"LIB-TRT"},
      {"chinese", "灯具", u"灯具"},
      {"supplementary", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation bytes",
       "a\x80\xBF"
       "b",
       {u'a', r, r, u'b'}},
      {"overlong two-byte form", "\xC0\x80", {r, r}},
      {"overlong three-byte form", "\xE0\x80\x80", {r, r, r}},
      {"encoded surrogate", "\xED\xA0\x80", {r, r, r}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}},
      {"F5 and up never start a character", "\xF5\xFF", {r, r}},
      {"cut-off three-byte sequence is one replacement",
       "\xE7\x81"
       "a",
       {r, u'a'}},
      {"cut off at the very end", "a\xF0\x9F\x98", {u'a', r}},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.what;
}

TEST(UnicodeText, EveryCodePointSurvivesTheRoundTrip) {
  std::string all;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogate code points are skipped because they are not characters and would come back as
    // replacements.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    AppendUtf8(all, cp);
  }
  const std::u16string units = Utf8ToUtf16(all);
  // Each code point below 0x10000 except the 0x800 surrogates gives one UTF-16 unit, and each of
  // the 0x100000 above gives a pair, so 0x10000 - 0x800 + 2 * 0x100000 units.
  EXPECT_EQ(units.size(), 0x10000u - 0x800u + 2u * 0x100000u);
  EXPECT_EQ(Utf16ToUtf8(units), all);
}

TEST(AppendUtf8, ReplacesValuesThatAreNotCharacters) {
  std::string out;
  // A surrogate and a value above 0x10FFFF each append one replacement character.
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavir
