#include "common/ansi_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/unicode_text.h"

namespace tavir {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(AnsiToUtf8, DecodesGbkAndReplacesEachBrokenLeadByte) {
  struct Case {
    const char* what;
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "LIB-TRT", "LIB-TRT"},
      {"chinese", "\xB5\xC6\xBE\xDF\xB3\xA7\xBC\xD2", "灯具厂家"},
      {"mixed", "CH1\xBA\xEC\xC9\xAB", "CH1红色"},
      {"code page 936 euro sign", "\x80", "€"},
      {"ideographic space", "\xA1\xA1", "\xE3\x80\x80"},
      {"0xFF is never a character",
       "a\xFF"
       "b",
       "a" + kReplacement + "b"},
      {"lead byte cut off at the end", "\xB5\xC6\xBE", "灯" + kReplacement},
      {"lead byte with an ASCII trail keeps the ASCII",
       "\x81\x30"
       "x",
       kReplacement + "0x"},
      {"lead byte before DEL, which is no trail byte",
       "\xB5\x7F"
       "a",
       kReplacement + "\x7F"
                      "a"},
      {"embedded NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(c.gbk), c.utf8) << c.what;
}

TEST(Utf8ToAnsi, EncodesGbkAndWritesAQuestionMarkForWhatItCannot) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "V1.0", "V1.0"},
      {"chinese", "灯具厂家", "\xB5\xC6\xBE\xDF\xB3\xA7\xBC\xD2"},
      {"euro sign", "€", "\x80"},
      {"outside GBK: emoji",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"outside GBK: Hangul", "한", "?"},
      {"invalid UTF-8: lone continuation",
       "\x80"
       "a",
       "?a"},
      {"invalid UTF-8: cut-off sequence counts once",
       "\xE7\x81"
       "a",
       "?a"},
      {"invalid UTF-8: encoded surrogate", "\xED\xA0\x80", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.gbk) << c.what;
}

// Every valid double-byte GBK character must come back as the same two bytes; anything iconv
// refuses must decode to exactly one replacement followed by the trail byte's own decoding.
TEST(AnsiCodec, EveryDoubleByteCharacterRoundTrips) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string text = AnsiToUtf8(bytes);
      ASSERT_FALSE(text.empty());
      if (text.starts_with(kReplacement)) {
        EXPECT_EQ(text, kReplacement + AnsiToUtf8(bytes.substr(1))) << std::hex << lead << " " << trail;
        continue;
      }
      ++characters;
      EXPECT_EQ(Utf8ToAnsi(text), bytes) << std::hex << lead << " " << trail;
    }
  }
  // GBK defines 21886 characters, a few hundred of which a given table may leave out.
  EXPECT_GT(characters, 21000);
}

TEST(AnsiCodec, EveryTwoByteInputDecodesToValidUtf8) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      const std::string text = AnsiToUtf8(bytes);
      ASSERT_FALSE(text.empty());
      std::string_view rest = text;
      while (!rest.empty()) {
        const Utf8Char c = DecodeUtf8Char(rest);
        ASSERT_TRUE(c.valid) << "invalid UTF-8 out of " << std::hex << a << " " << b;
        rest.remove_prefix(c.length);
      }
    }
  }
}

}  // namespace
}  // namespace tavir
