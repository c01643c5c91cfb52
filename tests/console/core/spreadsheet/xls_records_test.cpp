// The records under the ".xls" reader program: the compound document around a workbook, and the
// BIFF8 records that give each cell's format and the results formulas store, on hand-built files
// that are damaged in the ways hostile files are, and on the fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "common/file_io.h"
#include "console/core/spreadsheet/xls_reader/biff8_sheet_cells.h"
#include "console/core/spreadsheet/xls_reader/biff_records.h"
#include "console/core/spreadsheet/xls_reader/compound_file.h"

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kFixtures = TAVIR_SPREADSHEET_FIXTURES;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kSector = 512;

void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutU16(bytes, at, static_cast<std::uint16_t>(value));
  PutU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A compound document of 512-byte sectors: sector 0 the allocation table, 1 the directory, then
// the stream's sectors in a row. Every stream lives in regular sectors (the cutoff is 0).
Bytes CompoundFile(const std::string& name, const Bytes& stream) {
  const std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
  Bytes file(kSector * (3 + streamSectors), 0);
  const std::uint8_t magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(file.data(), magic, sizeof magic);
  PutU16(file, 0x18, 0x3E);
  PutU16(file, 0x1A, 3);
  PutU16(file, 0x1C, 0xFFFE);
  PutU16(file, 0x1E, 9);
  PutU16(file, 0x20, 6);
  PutU32(file, 0x2C, 1);  // one allocation table sector
  PutU32(file, 0x30, 1);  // the directory
  PutU32(file, 0x38, 0);  // no mini streams
  PutU32(file, 0x3C, kEndOfChain);
  PutU32(file, 0x44, kEndOfChain);
  for (std::size_t i = 0; i < 109; ++i) PutU32(file, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  const std::size_t fat = kSector;
  for (std::size_t i = 0; i < kSector / 4; ++i) PutU32(file, fat + 4 * i, 0xFFFFFFFF);
  PutU32(file, fat, 0xFFFFFFFD);
  PutU32(file, fat + 4, kEndOfChain);
  for (std::size_t i = 0; i < streamSectors; ++i)
    PutU32(file, fat + 4 * (2 + i), i + 1 == streamSectors ? kEndOfChain : static_cast<std::uint32_t>(3 + i));
  const std::size_t directory = 2 * kSector;
  const auto entry = [&](std::size_t index, const std::string& entryName, std::uint8_t type,
                         std::uint32_t start, std::uint32_t size) {
    const std::size_t at = directory + 128 * index;
    for (std::size_t i = 0; i < entryName.size(); ++i)
      file[at + 2 * i] = static_cast<std::uint8_t>(entryName[i]);
    PutU16(file, at + 64, static_cast<std::uint16_t>(2 * (entryName.size() + 1)));
    file[at + 66] = type;
    PutU32(file, at + 116, start);
    PutU32(file, at + 120, size);
  };
  entry(0, "Root Entry", 5, kEndOfChain, 0);
  entry(1, name, 2, 2, static_cast<std::uint32_t>(stream.size()));
  std::memcpy(file.data() + 3 * kSector, stream.data(), stream.size());
  return file;
}

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

TEST(CompoundFile, ReadsAStreamAcrossSectorsByName) {
  const Bytes stream = Counting(1500);
  const Bytes file = CompoundFile("Workbook", stream);
  EXPECT_EQ(ReadCompoundStream(file, "Workbook"), stream);
  EXPECT_EQ(ReadCompoundStream(file, "WORKBOOK"), stream);
  EXPECT_FALSE(ReadCompoundStream(file, "Book").has_value());
}

TEST(CompoundFile, RefusesLoopsChainsOutOfTheFileAndLyingSizes) {
  const Bytes good = CompoundFile("Workbook", Counting(1500));
  const struct {
    const char* name;
    std::size_t at;
    std::uint32_t value;
  } damages[] = {
      {"chain back to its start", kSector + 4 * 3, 2},
      {"chain into itself", kSector + 4 * 2, 2},
      {"chain beyond the file", kSector + 4 * 3, 1000},
      {"chain ends early", kSector + 4 * 3, kEndOfChain},
      {"stream larger than the file", 2 * kSector + 128 + 120, 0x7FFFFFFF},
      {"allocation table sector beyond the file", 0x4C, 4000},
      {"more allocation table sectors than the file has", 0x2C, 1000000},
      {"directory beyond the file", 0x30, 77},
  };
  for (const auto& damage : damages) {
    Bytes file = good;
    PutU32(file, damage.at, damage.value);
    EXPECT_FALSE(ReadCompoundStream(file, "Workbook").has_value()) << damage.name;
  }
  for (std::size_t keep : {std::size_t{0}, std::size_t{100}, kSector, 2 * kSector + 10}) {
    EXPECT_FALSE(ReadCompoundStream(Bytes(good.begin(), good.begin() + keep), "Workbook").has_value())
        << keep;
  }
}

// Appends a record to a workbook stream.
void Record(Bytes& stream, std::uint16_t type, const Bytes& data) {
  stream.push_back(static_cast<std::uint8_t>(type));
  stream.push_back(static_cast<std::uint8_t>(type >> 8));
  stream.push_back(static_cast<std::uint8_t>(data.size()));
  stream.push_back(static_cast<std::uint8_t>(data.size() >> 8));
  stream.insert(stream.end(), data.begin(), data.end());
}

Bytes U16s(std::initializer_list<std::uint16_t> values) {
  Bytes bytes;
  for (std::uint16_t v : values) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  return bytes;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes DoubleBytes(double value) {
  Bytes bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

Bytes Text8(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// A formula record at (row, column) in style `style` with an 8-byte result.
Bytes FormulaRecord(std::uint16_t row, std::uint16_t column, std::uint16_t style, const Bytes& result) {
  return Joined({U16s({row, column, style}), result, U16s({0, 0, 0, 0})});
}

// A result that is no number: a text (0), boolean (1), error (2) or empty text (3).
Bytes SpecialResult(std::uint8_t kind, std::uint8_t value) {
  return {kind, 0, value, 0, 0, 0, 0xFF, 0xFF};
}

// A BIFF8 workbook stream: formats and styles (0 General, 1 "0.00", 2 "0%"), one sheet "Sheet1"
// of `sheetRecords`. `sheetOffset` overrides where the workbook says the sheet starts.
Bytes Workbook(const std::vector<std::pair<std::uint16_t, Bytes>>& sheetRecords, bool biff8 = true,
               std::optional<std::uint32_t> sheetOffset = std::nullopt) {
  Bytes stream;
  Record(stream, biff::kBof, U16s({static_cast<std::uint16_t>(biff8 ? 0x0600 : 0x0500), 0x0005}));
  Record(stream, biff::kDateMode, U16s({0}));
  Record(stream, biff::kFormat, Joined({U16s({164, 4}), {0}, Text8("0.00")}));
  Record(stream, biff::kXf, U16s({0, 0}));
  Record(stream, biff::kXf, U16s({0, 164}));
  Record(stream, biff::kXf, U16s({0, 9}));
  const std::size_t boundSheetAt = stream.size() + 4;
  Record(stream, biff::kBoundSheet, Joined({Bytes{0, 0, 0, 0, 0, 0}, Bytes{6, 0}, Text8("Sheet1")}));
  Record(stream, biff::kEof, {});
  PutU32(stream, boundSheetAt, sheetOffset.value_or(static_cast<std::uint32_t>(stream.size())));
  Record(stream, biff::kBof, U16s({0x0600, 0x0010}));
  for (const auto& [type, data] : sheetRecords) Record(stream, type, data);
  Record(stream, biff::kEof, {});
  return stream;
}

std::vector<std::string> Visited(const Bytes& stream) {
  std::vector<std::string> seen;
  const std::optional<Biff8Workbook> workbook = Biff8Workbook::Read(stream);
  if (!workbook || workbook->sheets().empty()) return {"(no workbook)"};
  const bool started = workbook->VisitCells(workbook->sheets()[0], [&](const XlsCell& cell) {
    std::string text = workbook->DisplayedText(cell);
    if (cell.kind == XlsCell::Kind::kText) text = "(text)";
    if (cell.kind == XlsCell::Kind::kUnreadable) text = "(unreadable)";
    seen.push_back(std::to_string(cell.row) + "," + std::to_string(cell.column) + " " + text);
  });
  if (!started) seen.push_back("(sheet not found)");
  return seen;
}

TEST(Biff8Workbook, ShowsEachCellThroughItsFormatAndFormulasAsTheirResults) {
  const Bytes stream = Workbook({
      {biff::kNumber, Joined({U16s({0, 0, 1}), DoubleBytes(1.259)})},
      {biff::kRk, Joined({U16s({0, 1, 0}), U16s({7 << 2 | 2, 0})})},             // the whole number 7
      {biff::kMulRk, Joined({U16s({1, 2, 2}), U16s({50 << 2 | 3, 0}),            // 50 / 100 as 0%
                             U16s({1}), U16s({1234 << 2 | 3, 0}), U16s({3})})},  // 12.34 as 0.00
      {biff::kLabelSst, Joined({U16s({1, 0, 0}), U16s({0, 0})})},
      {biff::kFormula, FormulaRecord(2, 0, 1, DoubleBytes(2.518))},
      {biff::kFormula, FormulaRecord(2, 1, 0, SpecialResult(0, 0))},
      {0x04BC, Bytes(8, 0)},  // a shared formula between the formula and its text
      {biff::kString, Joined({U16s({2}), {0}, Text8("ab")})},
      {biff::kFormula, FormulaRecord(2, 2, 0, SpecialResult(1, 1))},
      {biff::kFormula, FormulaRecord(2, 3, 0, SpecialResult(2, 0x07))},
      {biff::kFormula, FormulaRecord(2, 4, 0, SpecialResult(3, 0))},
      {biff::kBof, U16s({0x0600, 0x0020})},  // a chart inside the sheet: not its cells
      {biff::kNumber, Joined({U16s({9, 9, 0}), DoubleBytes(9)})},
      {biff::kEof, {}},
      {biff::kBoolErr, Joined({U16s({3, 0, 0}), Bytes{0, 0}})},
  });
  EXPECT_EQ(Visited(stream),
            (std::vector<std::string>{"0,0 1.26", "0,1 7", "1,2 50%", "1,3 12.34", "1,0 (text)", "2,0 2.52",
                                      "2,1 ab", "2,2 TRUE", "2,3 #DIV/0!", "2,4 ", "3,0 FALSE"}));
}

TEST(Biff8Workbook, AFormulaTextWithoutItsStringRecordIsUnreadable) {
  EXPECT_EQ(Visited(Workbook({
                {biff::kFormula, FormulaRecord(0, 0, 0, SpecialResult(0, 0))},
                {biff::kNumber, Joined({U16s({0, 1, 0}), DoubleBytes(5)})},
                {biff::kFormula, FormulaRecord(1, 0, 0, SpecialResult(0, 0))},
                {biff::kString, Joined({U16s({40}), {0}, Text8("cut")})},
                {biff::kFormula, FormulaRecord(2, 0, 0, SpecialResult(9, 0))},  // no such result
                {biff::kFormula, FormulaRecord(3, 0, 0, SpecialResult(0, 0))},
            })),
            (std::vector<std::string>{"0,0 (unreadable)", "0,1 5", "1,0 (unreadable)", "2,0 (unreadable)",
                                      "3,0 (unreadable)"}));
}

TEST(Biff8Workbook, ATextResultGoesOnInContinueRecords) {
  const Bytes stream = Workbook({
      {biff::kFormula, FormulaRecord(0, 0, 0, SpecialResult(0, 0))},
      {biff::kString, Joined({U16s({5}), {0}, Text8("ab")})},
      {biff::kContinue, Joined({{1}, U16s({u'c', 0x573A, u'e'})})},  // 16-bit characters from here on
  });
  EXPECT_EQ(Visited(stream), (std::vector<std::string>{"0,0 abc场e"}));
}

TEST(Biff8Workbook, RefusesOlderVersionsAndEncryptedOnesAndStopsAtDamage) {
  EXPECT_FALSE(Biff8Workbook::Read(Workbook({}, false)).has_value());
  Bytes encrypted;
  Record(encrypted, biff::kBof, U16s({0x0600, 0x0005}));
  Record(encrypted, biff::kFilePass, Bytes(54, 0));
  EXPECT_FALSE(Biff8Workbook::Read(encrypted).has_value());
  EXPECT_FALSE(Biff8Workbook::Read(Bytes{0x09, 0x08, 0xFF}).has_value());

  // Cut anywhere, a stream still reads up to the damage and never beyond.
  const Bytes whole = Workbook({
      {biff::kNumber, Joined({U16s({0, 0, 1}), DoubleBytes(1.259)})},
      {biff::kMulRk, Joined({U16s({1, 2, 0}), U16s({7 << 2 | 2, 0}), U16s({9})})},
  });
  for (std::size_t keep = 0; keep < whole.size(); ++keep) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_LE(Visited(cut).size(), 2u) << keep;
  }
  // A sheet that is not where the workbook says.
  for (std::uint32_t offset : {0u, 3u, 0xFFFFFFF0u})
    EXPECT_EQ(Visited(Workbook({}, true, offset)).back(), "(sheet not found)") << offset;
}

TEST(Biff8Workbook, ReadsTheFixturesSheetsInOrder) {
  for (const char* name : {"scenes.xls", "formulas_and_formats.xls"}) {
    const CappedFile file = ReadCappedFile(kFixtures / name, 1u << 20);
    ASSERT_EQ(file.outcome, CappedFile::Outcome::kRead) << name;
    const std::optional<Bytes> stream = ReadCompoundStream(file.bytes, "Workbook");
    ASSERT_TRUE(stream.has_value()) << name;
    const std::optional<Biff8Workbook> workbook = Biff8Workbook::Read(*stream);
    ASSERT_TRUE(workbook.has_value()) << name;
    ASSERT_EQ(workbook->sheets().size(), 2u) << name;
    EXPECT_EQ(workbook->sheets()[0].name, "Sheet1") << name;
    EXPECT_EQ(workbook->sheets()[1].name, "Other") << name;
  }
}

}  // namespace
}  // namespace tavir
