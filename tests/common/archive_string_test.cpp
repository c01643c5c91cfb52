#include "common/archive_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(std::string_view text) {
  Bytes bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, text);
  return bytes;
}

Bytes LengthPrefix(std::uint64_t length) {
  Bytes bytes;
  ByteWriter out(bytes);
  ArchiveString::WriteLength(out, length);
  return bytes;
}

// Reads one string from `bytes`; also reports where the reader stopped.
std::optional<std::string> ReadFrom(const Bytes& bytes, std::size_t* position = nullptr) {
  ByteReader in(bytes);
  std::optional<std::string> text = ArchiveString::Read(in);
  if (position) *position = in.Position();
  return text;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(ArchiveString, WritesTheKnownExamples) {
  EXPECT_EQ(Written("V1.0"), (Bytes{0xFF, 0xFE, 0xFF, 0x04, 0x56, 0x00, 0x31, 0x00, 0x2E, 0x00, 0x30, 0x00}));
  EXPECT_EQ(Written(""), (Bytes{0xFF, 0xFE, 0xFF, 0x00}));
  EXPECT_EQ(Written("红"), (Bytes{0xFF, 0xFE, 0xFF, 0x01, 0xA2, 0x7E}));
  EXPECT_EQ(Written("\xF0\x9F\x98\x80"), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}))
      << "a supplementary character is two code units";
}

TEST(ArchiveString, ChoosesTheShortestLengthForm) {
  struct Case {
    std::uint64_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      // 0xFFFE as a u16 would read as the UTF-16 marker, so it already takes the u32 form.
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0xFFFFFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
      {0xFFFFFFFF,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {0x0123456789ABCDEF,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}},
  };
  for (const Case& c : cases) EXPECT_EQ(LengthPrefix(c.length), c.prefix) << c.length;
}

TEST(ArchiveString, LongStringsRoundTripThroughEachLengthForm) {
  // Lengths at both sides of every form boundary that fits in memory.
  for (std::size_t units : {std::size_t{1}, std::size_t{254}, std::size_t{255}, std::size_t{0xFFFD},
                            std::size_t{0xFFFE}, std::size_t{0x10000}}) {
    std::string text;
    for (std::size_t i = 0; i < units; ++i) text += (i % 2) ? "灯" : "a";
    const Bytes bytes = Written(text);
    const std::size_t prefix = units < 0xFF ? 1 : units < 0xFFFE ? 3 : 7;
    ASSERT_EQ(bytes.size(), 3 + prefix + 2 * units) << units;
    EXPECT_EQ(Bytes(bytes.begin() + 3, bytes.begin() + 3 + static_cast<std::ptrdiff_t>(prefix)),
              LengthPrefix(units));
    std::size_t position = 0;
    EXPECT_EQ(ReadFrom(bytes, &position), text) << units;
    EXPECT_EQ(position, bytes.size());
  }
}

TEST(ArchiveString, ReadsEveryAcceptedForm) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  const Case cases[] = {
      {"marked, one-byte length", {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0x42, 0x00}, "AB"},
      {"marked, u16 form for a short string", {0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 0x41, 0x00}, "A"},
      {"marked, u32 form", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00}, "A"},
      {"marked, u64 form",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x00},
       "A"},
      {"unmarked ANSI, one-byte length", {0x07, 'L', 'I', 'B', '-', 'T', 'R', 'T'}, "LIB-TRT"},
      {"unmarked ANSI, GBK text", {0x04, 0xBA, 0xEC, 0xC9, 0xAB}, "红色"},
      {"unmarked ANSI, empty", {0x00}, ""},
      {"unmarked ANSI, u16 length", {0xFF, 0x02, 0x00, 'h', 'i'}, "hi"},
      {"unmarked ANSI, u32 length", {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}, "hi"},
      {"unmarked ANSI, u64 length",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'},
       "hi"},
      {"unpaired surrogate in the file",
       {0xFF, 0xFE, 0xFF, 0x02, 0x00, 0xD8, 0x41, 0x00},
       "\xEF\xBF\xBD"
       "A"},
  };
  for (const Case& c : cases) {
    std::size_t position = 0;
    EXPECT_EQ(ReadFrom(c.bytes, &position), c.text) << c.what;
    EXPECT_EQ(position, c.bytes.size()) << c.what;
  }
}

TEST(ArchiveString, ASecondMarkerAfterTheFirstIsAPlainLength) {
  // A marker means something once; a second 0xFFFE is the u16 length 0xFFFE (units of U+4141 here).
  const Bytes bytes = Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, Bytes(2 * 0xFFFE, 0x41)});
  std::size_t position = 0;
  std::optional<std::string> text = ReadFrom(bytes, &position);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, [] {
    std::string expected;
    for (int i = 0; i < 0xFFFE; ++i) expected += "\xE4\x85\x81";
    return expected;
  }());
  EXPECT_EQ(position, bytes.size());
}

TEST(ArchiveString, RefusesDamageAndLeavesTheReaderWhereItWas) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"nothing at all", {}},
      {"marker cut off", {0xFF, 0xFE}},
      {"length missing after the marker", {0xFF, 0xFE, 0xFF}},
      {"u16 length cut off", {0xFF, 0xFE, 0xFF, 0xFF, 0x01}},
      {"u32 length cut off", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}},
      {"u64 length cut off", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0}},
      {"one-byte length past the end", {0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42, 0x00}},
      {"odd byte left for a UTF-16 unit", {0xFF, 0xFE, 0xFF, 0x01, 0x41}},
      {"u16 length past the end", {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01, 0x41, 0x00}},
      {"u32 length of 4 GiB units", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x00}},
      {"u64 length that overflows when doubled",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x00}},
      {"u64 length that wraps to 2 bytes when doubled",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0x01, 0,    0,    0,    0,    0,    0,    0x80, 0x41, 0x00}},
      {"u64 length of all ones",
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF}},
      {"unmarked length past the end", {0x05, 'a', 'b'}},
      {"unmarked u32 length past the end", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 'a'}},
  };
  for (const Case& c : cases) {
    Bytes bytes = Concat({{0x55}, c.bytes});  // a byte before, to see the reader put back
    ByteReader in(bytes);
    ASSERT_TRUE(in.Skip(1));
    EXPECT_EQ(ArchiveString::Read(in), std::nullopt) << c.what;
    EXPECT_EQ(in.Position(), 1u) << c.what;
  }
}

TEST(ArchiveString, ReadsStringsOneAfterAnother) {
  const Bytes bytes = Concat({Written("LIB-TRT"), {0x02, 'h', 'i'}, Written("")});
  ByteReader in(bytes);
  EXPECT_EQ(ArchiveString::Read(in), "LIB-TRT");
  EXPECT_EQ(ArchiveString::Read(in), "hi");
  EXPECT_EQ(ArchiveString::Read(in), "");
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(ArchiveString::Read(in), std::nullopt);
}

TEST(ArchiveString, ReadIntoFillsAFieldOrLeavesItAlone) {
  const Bytes bytes = Concat({Written("Spot 250"), {0x05, 'a', 'b'}});
  ByteReader in(bytes);
  std::string field = "before";
  EXPECT_TRUE(ArchiveString::ReadInto(in, field));
  EXPECT_EQ(field, "Spot 250");
  const std::size_t damagedAt = in.Position();
  EXPECT_FALSE(ArchiveString::ReadInto(in, field)) << "a length past the end";
  EXPECT_EQ(field, "Spot 250") << "the field keeps what it had";
  EXPECT_EQ(in.Position(), damagedAt);
}

TEST(ArchiveString, InvalidUtf8IsWrittenAsReplacementCharacters) {
  EXPECT_EQ(Written("a\xFF"), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x61, 0x00, 0xFD, 0xFF}));
}

}  // namespace
}  // namespace tavir
