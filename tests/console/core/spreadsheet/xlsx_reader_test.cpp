// The ".xlsx" reader on workbooks written by libxlsxwriter and on hand-made packages: what it shows,
// the used range, and the refusals of damaged, cut, oversized and hostile files.

#include <gtest/gtest.h>

#include <fstream>

#include "common/file_io.h"
#include "console/core/spreadsheet/cell_reference.h"
#include "console/core/spreadsheet/workbook.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xlsx_cell.h"
#include "console/core/spreadsheet/xlsx_shared_strings.h"
#include "tests/console/core/spreadsheet/workbook_files.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::Cell;
using testing::CellRows;

constexpr SheetLimits kWide{100, 600};

class XlsxReaderTest : public ::testing::Test {
 protected:
  testing::TempDir dir;

  std::filesystem::path Path(const char* name) const { return dir.path() / name; }

  Result<SheetTexts> Read(const std::filesystem::path& path, const SheetLimits& limits = kWide) {
    Result<std::unique_ptr<Workbook>> workbook = OpenWorkbook(path);
    if (!workbook) return workbook.error();
    return workbook.value()->FirstSheet(limits);
  }

  Result<SheetTexts> ReadPackage(const std::map<std::string, std::string>& parts,
                                 const SheetLimits& limits = kWide) {
    testing::WriteZip(Path("package.xlsx"), parts);
    return Read(Path("package.xlsx"), limits);
  }

  static std::string ErrorOf(const Result<SheetTexts>& result) {
    return result.ok() ? "(read)" : result.error().message;
  }
};

TEST_F(XlsxReaderTest, ShowsTextsNumbersAndBooleansAsDisplayed) {
  for (bool constantMemory : {false, true}) {  // shared strings, then inline strings
    const CellRows rows{
        {std::string("场号"), std::string("Hold"), std::string("Fade"), std::string("T"), std::string("CH1")},
        {1.0, 1.259, 3.0, Cell{}, 300.0},
        {2.0, true, false, std::string(" spaced "), -1.0},
    };
    testing::WriteXlsx(Path("book.xlsx"), rows, {constantMemory});
    Result<SheetTexts> sheet = Read(Path("book.xlsx"));
    ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
    EXPECT_EQ(sheet.value().usedRows(), 3);
    EXPECT_EQ(sheet.value().usedColumns(), 5);
    EXPECT_EQ(sheet.value().Text(1, 1), "场号");
    EXPECT_EQ(sheet.value().Text(1, 5), "CH1");
    EXPECT_EQ(sheet.value().Text(2, 1), "1");
    EXPECT_EQ(sheet.value().Text(2, 2), "1.259");
    EXPECT_EQ(sheet.value().Text(2, 3), "3");
    EXPECT_EQ(sheet.value().Text(2, 4), "");
    EXPECT_EQ(sheet.value().Text(2, 5), "300");
    EXPECT_EQ(sheet.value().Text(3, 2), "TRUE");
    EXPECT_EQ(sheet.value().Text(3, 3), "FALSE");
    EXPECT_EQ(sheet.value().Text(3, 4), " spaced ");
    EXPECT_EQ(sheet.value().Text(3, 5), "-1");
  }
}

TEST_F(XlsxReaderTest, ShowsNumbersThroughTheirCellsFormats) {
  using testing::FormattedNumber;
  const CellRows rows{{
      FormattedNumber{1.259, "0.00"},
      FormattedNumber{0.5, "0%"},
      FormattedNumber{45322, "yyyy-mm-dd"},
      FormattedNumber{45322, {}, 14},
      FormattedNumber{1234.5, "#,##0.00"},
      FormattedNumber{0.75, "h:mm:ss"},
      FormattedNumber{2, {}, 2},
      FormattedNumber{7, "\"CH\"0"},
      1.259,
  }};
  testing::WriteXlsx(Path("formats.xlsx"), rows);
  Result<SheetTexts> sheet = Read(Path("formats.xlsx"));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  const std::vector<std::string> shown{"1.26",     "50%",  "2024-01-31", "2024/1/31", "1,234.50",
                                       "18:00:00", "2.00", "CH7",        "1.259"};
  for (std::size_t c = 0; c < shown.size(); ++c)
    EXPECT_EQ(sheet.value().Text(1, static_cast<int>(c) + 1), shown[c]) << c;
  EXPECT_TRUE(sheet.value().unreadableCells().empty());
}

TEST_F(XlsxReaderTest, FormulasShowTheirStoredResultThroughTheirFormat) {
  auto parts = testing::MinimalPackage(testing::SheetXml(
      R"(<row r="1"><c r="A1" s="1"><f>B1*2</f><v>2.5180000000000002</v></c><c r="B1"><v>1.259</v></c>)"
      R"(<c r="C1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="D1" s="2"><f>NOW()</f><v>0</v></c></row>)"));
  parts["xl/styles.xml"] =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
      R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="2"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
  Result<SheetTexts> sheet = ReadPackage(parts);
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().Text(1, 1), "2.52");
  EXPECT_EQ(sheet.value().Text(1, 3), "ab");
  EXPECT_EQ(sheet.value().Text(1, 4), "1900-01-00");
  EXPECT_TRUE(sheet.value().unreadableCells().empty());

  // The same workbook counting its days from 1904.
  parts["xl/workbook.xml"].replace(parts["xl/workbook.xml"].find("<sheets>"), 8,
                                   R"(<workbookPr date1904="1"/><sheets>)");
  sheet = ReadPackage(parts);
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().Text(1, 4), "1904-01-01");
}

TEST_F(XlsxReaderTest, FormulasWithoutAComputedResultAreMarkedUnreadable) {
  // As scripts write them: no result at all, or 0 in a workbook that asks to be computed on opening.
  Result<SheetTexts> sheet = ReadPackage(testing::MinimalPackage(testing::SheetXml(
      R"(<row r="1"><c r="A1"><f>B1*2</f></c><c r="B1"><v>3</v></c><c r="C1"><f t="shared" si="0"/></c></row>)")));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().usedColumns(), 3);
  EXPECT_EQ(sheet.value().Text(1, 1), "");
  EXPECT_EQ(sheet.value().Text(1, 2), "3");
  ASSERT_EQ(sheet.value().unreadableCells().size(), 2u);
  EXPECT_EQ(sheet.value().unreadableCells()[0].column, 1);
  EXPECT_EQ(sheet.value().unreadableCells()[1].column, 3);

  // A damaged sheet repeating a cell does not count it twice.
  sheet = ReadPackage(testing::MinimalPackage(testing::SheetXml(
      R"(<row r="1"><c r="A1"><f>1</f></c><c r="B1"><f>2</f></c><c r="A1"><f>1</f></c></row>)")));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().unreadableCells().size(), 2u);

  testing::WriteXlsx(Path("script.xlsx"), {{2.0, testing::Formula{"=A1*2"}}});
  sheet = Read(Path("script.xlsx"));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().Text(1, 1), "2");
  EXPECT_EQ(sheet.value().Text(1, 2), "");
  ASSERT_EQ(sheet.value().unreadableCells().size(), 1u);
  EXPECT_EQ(sheet.value().unreadableCells()[0].row, 1);
  EXPECT_EQ(sheet.value().unreadableCells()[0].column, 2);
}

TEST_F(XlsxReaderTest, DamagedStylesShowNumbersAsGeneral) {
  for (const char* styles : {"<styleSheet><cellXfs><xf numFmtId=\"2\">",
                             "<styleSheet><cellXfs><xf numFmtId=\"-4\"/>"
                             "<xf numFmtId=\"99999999999\"/></cellXfs></styleSheet>"}) {
    auto parts = testing::MinimalPackage(
        testing::SheetXml(R"(<row r="1"><c r="A1" s="0"><v>1.259</v></c><c r="B1" s="1"><v>1.259</v></c>)"
                          R"(<c r="C1" s="x"><v>1.259</v></c><c r="D1" s="70000"><v>1.259</v></c></row>)"));
    parts["xl/styles.xml"] = styles;
    Result<SheetTexts> sheet = ReadPackage(parts);
    ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(sheet.value().Text(1, c), "1.259") << styles << " " << c;
  }
}

TEST_F(XlsxReaderTest, CountsWithinTheUsedRangeThatStartsAtItsFirstCell) {
  testing::WriteXlsx(Path("offset.xlsx"), {{std::string("U2场号"), 7.0}, {1.0, 2.0}}, {false, 3, 2});
  Result<SheetTexts> sheet = Read(Path("offset.xlsx"));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().usedRows(), 2);
  EXPECT_EQ(sheet.value().usedColumns(), 2);
  EXPECT_EQ(sheet.value().Text(1, 1), "U2场号");
  EXPECT_EQ(sheet.value().Text(2, 2), "2");
}

TEST_F(XlsxReaderTest, WithoutADimensionTheRangeRunsFromA1ToTheLastCell) {
  Result<SheetTexts> sheet = ReadPackage(testing::MinimalPackage(testing::SheetXml(
      R"(<row r="2"><c r="C2"><v>5</v></c></row><row r="4"><c r="B4" t="inlineStr"><is><t>x</t></is></c></row>)")));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().usedRows(), 4);
  EXPECT_EQ(sheet.value().usedColumns(), 3);
  EXPECT_EQ(sheet.value().Text(2, 3), "5");
  EXPECT_EQ(sheet.value().Text(4, 2), "x");
}

TEST_F(XlsxReaderTest, ReadsPrefixedElementsRichTextAndRowsWithoutReferences) {
  const std::string sheetXml =
      R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:dimension ref="A1:B2"/>)"
      R"(<x:sheetData><x:row><x:c t="s"><x:v>1</x:v></x:c><x:c><x:v>2.50</x:v></x:c></x:row>)"
      R"(<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="str"><x:v>&lt;f&gt;</x:v></x:c></x:row></x:sheetData></x:worksheet>)";
  const std::string strings =
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>plain</t></si>)"
      R"(<si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>hint</t></rPh></si></sst>)";
  Result<SheetTexts> sheet = ReadPackage(testing::MinimalPackage(sheetXml, strings));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().Text(1, 1), "rich");
  EXPECT_EQ(sheet.value().Text(1, 2), "2.5");
  EXPECT_EQ(sheet.value().Text(2, 1), "plain");
  EXPECT_EQ(sheet.value().Text(2, 2), "<f>");
}

TEST_F(XlsxReaderTest, ASharedStringIndexOutsideTheTableShowsNothing) {
  Result<SheetTexts> sheet = ReadPackage(testing::MinimalPackage(
      testing::SheetXml(R"(<row r="1"><c r="A1" t="s"><v>7</v></c><c r="B1" t="s"><v>-1</v></c></row>)"),
      R"(<sst><si><t>only</t></si></sst>)"));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().Text(1, 1), "");
  EXPECT_EQ(sheet.value().Text(1, 2), "");
}

TEST_F(XlsxReaderTest, StoresOnlyWhatTheLimitsAllowButCountsTheWholeRange) {
  // Far more rows than any program holds, written as one stream: the rows beyond the limit are
  // counted for the used range and never stored.
  std::string rows;
  constexpr int kRows = 100000;
  for (int r = 1; r <= kRows; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r) + "</v></c><c r=\"XFD" + std::to_string(r) + "\"><v>9</v></c></row>";
  }
  Result<SheetTexts> sheet =
      ReadPackage(testing::MinimalPackage(testing::SheetXml(rows)), SheetLimits{3001, 516});
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().usedRows(), kRows);
  EXPECT_EQ(sheet.value().usedColumns(), 16384);
  EXPECT_EQ(sheet.value().Text(3001, 1), "3001");
  EXPECT_EQ(sheet.value().Text(3002, 1), "");
  EXPECT_EQ(sheet.value().Text(1, 16384), "");
}

TEST_F(XlsxReaderTest, RefusesDamagedCutAndHostileWorkbooks) {
  const std::string good = testing::SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)", "A1");
  const struct {
    const char* name;
    std::map<std::string, std::string> parts;
    const char* reason;
  } cases[] = {
      {"malformed sheet",
       testing::MinimalPackage(testing::SheetXml(R"(<row r="1"><c r="A1"><v>1</c></row>)")), kWorkbookBadXml},
      {"cut sheet", testing::MinimalPackage(good.substr(0, good.size() - 30)), kWorkbookCut},
      {"no sheet data", testing::MinimalPackage(R"(<worksheet></worksheet>)"), kWorkbookCut},
      {"row beyond the largest sheet", testing::MinimalPackage(testing::SheetXml(R"(<row r="1048577"/>)")),
       kWorkbookBadXml},
      {"bad cell reference", testing::MinimalPackage(testing::SheetXml(R"(<row r="1"><c r="1A"/></row>)")),
       kWorkbookBadXml},
      {"malformed shared strings", testing::MinimalPackage(good, "<sst><si><t>x</si></sst>"),
       kWorkbookBadXml},
      {"malformed workbook part",
       [&] {
         auto parts = testing::MinimalPackage(good);
         parts["xl/workbook.xml"] = "<workbook><sheets>";
         return parts;
       }(),
       kWorkbookBadXml},
      {"workbook without sheets",
       [&] {
         auto parts = testing::MinimalPackage(good);
         parts["xl/workbook.xml"] = "<workbook><sheets/></workbook>";
         return parts;
       }(),
       kWorkbookNoSheet},
      {"sheet part missing", {{"xl/workbook.xml", "<workbook/>"}}, kWorkbookNoSheet},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(ReadPackage(c.parts)), c.reason) << c.name;
}

TEST_F(XlsxReaderTest, RefusesAZipBombAtItsLimitNotAtItsEnd) {
  // 80 MB of blanks inside shared strings squeeze into a few dozen kilobytes.
  auto parts = testing::MinimalPackage(testing::SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"));
  parts["xl/sharedStrings.xml"] = "<sst><si><t>" + std::string(80u * 1024 * 1024, ' ') + "</t></si></sst>";
  EXPECT_EQ(ErrorOf(ReadPackage(parts)), kWorkbookTooLarge);
}

// Repeats `unit` `count` times: the small hostile parts below inflate from a few kilobytes.
std::string Repeated(std::string_view unit, std::size_t count) {
  std::string text;
  text.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST_F(XlsxReaderTest, ADeclaredRangeCountsOnlyAsFarAsItsCellsGo) {
  Result<SheetTexts> sheet = ReadPackage(testing::MinimalPackage(testing::SheetXml(
      R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="B2"><v>2</v></c></row><row r="900"/>)",
      "A1:XFD1048576")));
  ASSERT_TRUE(sheet.ok()) << ErrorOf(sheet);
  EXPECT_EQ(sheet.value().usedRows(), 2);
  EXPECT_EQ(sheet.value().usedColumns(), 2);
  EXPECT_EQ(sheet.value().Text(2, 2), "2");
}

TEST_F(XlsxReaderTest, RefusesHostilePartsThatInflateFromAFewKilobytes) {
  const std::string oneCell = testing::SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)");
  const std::string longText(70000, 'x');
  const struct {
    const char* name;
    std::string sheet;
    std::string strings;
    const char* reason;
  } cases[] = {
      {"more shared strings than a table holds", oneCell,
       "<sst>" + Repeated("<si/>", SharedStrings::kMaxCount + 1) + "</sst>", kWorkbookTooLarge},
      {"more shared-string text than a table holds", oneCell,
       "<sst>" +
           Repeated("<si><t>" + longText + "</t></si>", SharedStrings::kMaxBytes / longText.size() + 1) +
           "</sst>",
       kWorkbookTooLarge},
      {"a shared string longer than a cell holds", oneCell,
       "<sst><si><t>" + std::string(kMaxCellTextBytes + 1, 'x') + "</t></si></sst>", kWorkbookTooLarge},
      {"an inline string longer than a cell holds",
       testing::SheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" +
                         std::string(kMaxCellTextBytes + 1, 'x') + "</t></is></c></row>"),
       "", kWorkbookTooLarge},
      {"a row of more cells than a sheet has columns",
       testing::SheetXml(R"(<row r="1">)" + Repeated(R"(<c r="A1"/>)", kMaxSheetColumn + 1) + "</row>"), "",
       kWorkbookBadXml},
      {"more rows than a sheet has",
       testing::SheetXml(Repeated(R"(<row r="1"/>)", static_cast<std::size_t>(kMaxSheetRow) + 1)), "",
       kWorkbookBadXml},
      {"one long shared string in every cell, more text than a sheet keeps",
       testing::SheetXml(Repeated(R"(<row><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row>)", 300)),
       "<sst><si><t>" + longText + "</t></si></sst>", kWorkbookTooLarge},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(ReadPackage(testing::MinimalPackage(c.sheet, c.strings), SheetLimits{3001, 516})),
              c.reason)
        << c.name;
  }
}

TEST_F(XlsxReaderTest, AReadStopsWhenItIsCancelledAndReportsHowFarItCame) {
  testing::WriteXlsx(Path("book.xlsx"), {{std::string("a"), 1.0}, {2.0, 3.0}});
  Result<std::unique_ptr<Workbook>> workbook = OpenWorkbook(Path("book.xlsx"));
  ASSERT_TRUE(workbook.ok());
  ReadProgress whole;
  ASSERT_TRUE(workbook.value()->FirstSheet(kWide, whole).ok());
  EXPECT_EQ(whole.done(), ReadProgress::kWhole);
  ReadProgress cancelled;
  cancelled.Cancel();
  EXPECT_EQ(ErrorOf(workbook.value()->FirstSheet(kWide, cancelled)), kWorkbookReadCancelled);
}

TEST_F(XlsxReaderTest, RefusesFilesThatAreNoWorkbookAndCutZips) {
  { std::ofstream(Path("text.xlsx")) << "name,hold\n1,2\n"; }
  EXPECT_EQ(ErrorOf(Read(Path("text.xlsx"))), kWorkbookNotAWorkbook);
  EXPECT_EQ(ErrorOf(Read(Path("missing.xlsx"))), kWorkbookUnreadable);

  testing::WriteXlsx(Path("whole.xlsx"), {{std::string("a"), 1.0}, {2.0, 3.0}});
  Result<std::vector<std::uint8_t>> bytes = ReadFileBytes(Path("whole.xlsx"), 1u << 20);
  ASSERT_TRUE(bytes.ok());
  for (std::size_t keep : {std::size_t{4}, bytes.value().size() / 2, bytes.value().size() - 10}) {
    std::vector<std::uint8_t> cut(bytes.value().begin(),
                                  bytes.value().begin() + static_cast<std::ptrdiff_t>(keep));
    ASSERT_TRUE(WriteFileAtomically(Path("cut.xlsx"), cut).ok());
    EXPECT_EQ(ErrorOf(Read(Path("cut.xlsx"))), kWorkbookDamaged) << keep;
  }
}

}  // namespace
}  // namespace tavir
