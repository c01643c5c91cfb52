// The small conversions under the readers and the import: displayed numbers, cell references, part
// paths and the import's seconds.

#include "console/core/spreadsheet/cell_text.h"

#include <gtest/gtest.h>

#include "console/core/spreadsheet/cell_reference.h"
#include "console/core/spreadsheet/spreadsheet_import.h"
#include "console/core/spreadsheet/xlsx_workbook.h"

namespace tavir {
namespace {

TEST(GeneralNumberText, ShowsNumbersAsTheGeneralFormatDoes) {
  const struct {
    double value;
    const char* shown;
  } cases[] = {
      {3, "3"},           {1.259, "1.259"}, {-1, "-1"},
      {0.1 + 0.2, "0.3"}, {300, "300"},     {-0.0, "0"},
      {2.5e-3, "0.0025"}, {1e20, "1E+20"},  {123456789012, "123456789012"},
      {0.5, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(GeneralNumberText(c.value), c.shown) << c.value;
}

TEST(GeneralNumberText, ReadsStoredNumbersAndKeepsOtherText) {
  EXPECT_EQ(GeneralNumberText(std::string_view("3.0")), "3");
  EXPECT_EQ(GeneralNumberText(std::string_view("1.2589999999999999")), "1.259");
  EXPECT_EQ(GeneralNumberText(std::string_view("1E3")), "1000");
  for (const char* whole : {"0", "255", "-3", "123456789012345"}) {
    EXPECT_EQ(GeneralNumberText(std::string_view(whole)), whole);
  }
  EXPECT_EQ(GeneralNumberText(std::string_view("-0")), "0");
  EXPECT_EQ(GeneralNumberText(std::string_view("007")), "7");
  EXPECT_EQ(GeneralNumberText(std::string_view("1234567890123456")), "1.23456789012346E+15");
  EXPECT_EQ(GeneralNumberText(std::string_view("12abc")), "12abc");
  EXPECT_EQ(GeneralNumberText(std::string_view("")), "");
}

TEST(CellReference, ParsesColumnsAndRowsWithinTheLargestSheet) {
  EXPECT_EQ(ParseCellReference("A1")->column, 1);
  EXPECT_EQ(ParseCellReference("AB12")->column, 28);
  EXPECT_EQ(ParseCellReference("AB12")->row, 12);
  EXPECT_EQ(ParseCellReference("$XFD$1048576")->column, kMaxSheetColumn);
  EXPECT_EQ(ParseCellReference("$XFD$1048576")->row, kMaxSheetRow);
  for (const char* bad :
       {"", "a1", "XFE1", "A1048577", "A1B", "1A", "AAAAAAAAAAAAA1", "A99999999999999999999"}) {
    EXPECT_FALSE(ParseCellReference(bad).has_value()) << bad;
  }
}

TEST(CellReference, ParsesRangesAndRefusesBackwardOnes) {
  const auto range = ParseCellRange("B2:F30");
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->first.row, 2);
  EXPECT_EQ(range->first.column, 2);
  EXPECT_EQ(range->last.row, 30);
  EXPECT_EQ(range->last.column, 6);
  EXPECT_EQ(ParseCellRange("C3")->last.column, 3);
  EXPECT_FALSE(ParseCellRange("F3:A1").has_value());
  EXPECT_FALSE(ParseCellRange("A:C").has_value());
  EXPECT_FALSE(ParseCellRange("A1:").has_value());
}

TEST(ResolvePartPath, FollowsRelativeAbsoluteAndParentTargets) {
  EXPECT_EQ(ResolvePartPath("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(ResolvePartPath("xl/workbook.xml", "/xl/worksheets/sheet2.xml"), "xl/worksheets/sheet2.xml");
  EXPECT_EQ(ResolvePartPath("xl/workbook.xml", "../data/s.xml"), "data/s.xml");
  EXPECT_EQ(ResolvePartPath("xl/workbook.xml", "../../../../s.xml"), "s.xml");
  EXPECT_EQ(ResolvePartPath("xl/workbook.xml", "./a//b.xml"), "xl/a/b.xml");
}

TEST(SheetSecondsToHundredths, DropsTheFractionAndKeepsSixteenBits) {
  const struct {
    const char* text;
    std::uint16_t hundredths;
  } cases[] = {
      {"1.259", 125},
      {"2", 200},
      {" 0.5", 50},
      {"+1.5", 150},
      {"3.999", 399},
      {"655.35", 65535},
      {"655.36", 0},
      {"700", 4464},
      {"-1", 65436},
      {"abc", 0},
      {"", 0},
      {"1e300", 0},
      {"nan", 0},
      {"inf", 0},
      {"12s", 1200},
      {"0.07", 7},
      // Two decimals that fall a hundredth short when multiplied in binary.
      {"0.29", 29},
      {"0.57", 57},
      {"2.01", 201},
      {"655.34", 65534},
      {"2.9e1", 2900},
      {"1.5E-1", 15},
      {"2.9E+1", 2900},
      {"1e-99999", 0},
      {"1e400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetSecondsToHundredths(c.text), c.hundredths) << c.text;
}

}  // namespace
}  // namespace tavir
