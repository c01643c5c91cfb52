// The ".xls" reader on workbooks kept in fixtures/ (made by fixtures/make_fixtures.py), and its
// refusal of damaged compound documents.

#include <gtest/gtest.h>

#include <fstream>

#include "common/file_io.h"
#include "console/core/spreadsheet/workbook.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

const std::filesystem::path kFixtures = TAVIR_SPREADSHEET_FIXTURES;
constexpr SheetLimits kWide{100, 600};

Result<SheetTexts> ReadFirstSheet(const std::filesystem::path& path, const SheetLimits& limits = kWide) {
  Result<std::unique_ptr<Workbook>> workbook = OpenWorkbook(path);
  if (!workbook) return workbook.error();
  return workbook.value()->FirstSheet(limits);
}

TEST(XlsReader, ShowsTheFirstSheetsCellsAsDisplayed) {
  Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / "scenes.xls");
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().usedRows(), 3);
  EXPECT_EQ(sheet.value().usedColumns(), 6);
  const std::vector<std::vector<std::string>> expected{
      {"场号", "保持", "渐变", "时间", "CH1", "CH2"},
      {"1", "1.259", "3", "", "300", "-1"},
      {"2", "2", "0.5", "", "10", "20"},
  };
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(sheet.value().Text(r, c), expected[r - 1][c - 1]) << r << "," << c;
  }
}

// One sheet of formatted numbers and formulas, computed and saved by LibreOffice Calc as either kind.
const std::vector<std::vector<std::string>> kFormulasAndFormats{
    {"场号", "保持", "渐变", "时间", "CH1", "CH2", "CH3", "CH4"},
    {"1", "1.26", "2.52", "", "50%", "100", "12", "#DIV/0!"},
    {"2", "2.0", "0.5", "", "1,234.50", "2024-01-31", "18:00:00", "TRUE"},
};

TEST(XlsReader, ShowsFormattedNumbersAndFormulaResultsAsTheSameSheetSavedAsXlsx) {
  for (const char* name : {"formulas_and_formats.xls", "formulas_and_formats.xlsx"}) {
    Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / name);
    ASSERT_TRUE(sheet.ok()) << name << ": " << sheet.error().message;
    EXPECT_EQ(sheet.value().usedRows(), 3) << name;
    EXPECT_EQ(sheet.value().usedColumns(), 8) << name;
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(sheet.value().Text(r, c), kFormulasAndFormats[r - 1][c - 1])
            << name << " " << r << "," << c;
    }
    EXPECT_TRUE(sheet.value().unreadableCells().empty()) << name;
  }
}

TEST(XlsReader, FormulasThatAScriptLeftUncomputedAreMarked) {
  // The source of the sheet above: formulas without results in a workbook that asks to compute them.
  Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / "formulas_uncomputed.xlsx");
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().Text(2, 2), "1.26");
  EXPECT_EQ(sheet.value().Text(2, 3), "");
  std::vector<std::pair<int, int>> marked;
  for (const CellReference& cell : sheet.value().unreadableCells())
    marked.emplace_back(cell.row, cell.column);
  EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{2, 3}, {2, 6}, {2, 7}, {2, 8}, {3, 3}, {3, 8}}));
}

TEST(XlsReader, TheUsedRangeStartsAtTheFirstCellWithAValue) {
  Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / "second_universe.xls");
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().usedRows(), 2);
  EXPECT_EQ(sheet.value().usedColumns(), 5);
  EXPECT_EQ(sheet.value().Text(1, 1), "U2场号");
  EXPECT_EQ(sheet.value().Text(2, 5), "77");
}

TEST(XlsReader, StoresOnlyWhatTheLimitsAllow) {
  Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / "scenes.xls", SheetLimits{2, 5});
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().usedRows(), 3);
  EXPECT_EQ(sheet.value().usedColumns(), 6);
  EXPECT_EQ(sheet.value().Text(2, 5), "300");
  EXPECT_EQ(sheet.value().Text(2, 6), "");
  EXPECT_EQ(sheet.value().Text(3, 1), "");
}

TEST(XlsReader, RefusesCutAndDamagedDocuments) {
  testing::TempDir dir;
  Result<std::vector<std::uint8_t>> bytes = ReadFileBytes(kFixtures / "scenes.xls", 1u << 20);
  ASSERT_TRUE(bytes.ok());
  std::vector<std::uint8_t> cut(bytes.value().begin(), bytes.value().begin() + 600);
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "cut.xls", cut).ok());
  EXPECT_FALSE(ReadFirstSheet(dir.path() / "cut.xls").ok());

  std::vector<std::uint8_t> scrambled = bytes.value();
  for (std::size_t i = 512; i < scrambled.size(); i += 7)
    scrambled[i] = static_cast<std::uint8_t>(scrambled[i] ^ 0x5A);
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "scrambled.xls", scrambled).ok());
  EXPECT_FALSE(ReadFirstSheet(dir.path() / "scrambled.xls").ok());
}

// A workbook that makes FreeXL's text conversion write past a buffer on its stack. The reader
// program may crash on it or refuse it; the console carries on either way.
TEST(XlsReader, AWorkbookThatBreaksTheReaderIsRefused) {
  Result<SheetTexts> sheet = ReadFirstSheet(kFixtures / "freexl_text_overrun.xls");
  ASSERT_FALSE(sheet.ok());
  EXPECT_TRUE(sheet.error().message == kWorkbookDamaged || sheet.error().message == kWorkbookReaderCrashed)
      << sheet.error().message;
  // And the next workbook reads as before.
  EXPECT_TRUE(ReadFirstSheet(kFixtures / "scenes.xls").ok());
}

}  // namespace
}  // namespace tavir
