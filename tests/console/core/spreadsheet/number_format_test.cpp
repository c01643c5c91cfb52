// Numbers through number format codes as a spreadsheet program displays them, the built-in format
// ids, and a workbook's styles that name them.

#include "console/core/spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include "console/core/spreadsheet/builtin_number_formats.h"
#include "console/core/spreadsheet/cell_number_formats.h"

namespace tavir {
namespace {

TEST(NumberFormat, ShowsNumbersThroughFormatCodes) {
  const struct {
    const char* code;
    double value;
    const char* shown;
  } cases[] = {
      {"General", 1.259, "1.259"},
      {"General", 3, "3"},
      {"", 0.5, "0.5"},
      {"0", 1.259, "1"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0, "0"},
      {"0.00", 1.259, "1.26"},
      {"0.00", 2.675, "2.68"},  // rounded on its decimal digits, not on the binary value 2.67499…
      {"0.00", 1.005, "1.01"},
      {"0.00", 0.5, "0.50"},
      {"0.00", -1.259, "-1.26"},
      {"0.00", 1234.5, "1234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 0.5, "0.50"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 12, "12"},
      {"0%", 0.5, "50%"},
      {"0%", 0.123, "12%"},
      {"0%", 1, "100%"},
      {"0.00%", 0.12345, "12.35%"},
      {"0.0,", 12345, "12.3"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.00012, "1.20E-04"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"00000", 42, "00042"},
      {"000-0000", 5551234, "555-1234"},
      {"#", 0, ""},
      {"#.##", 5, "5."},
      {"0.0\" s\"", 1.25, "1.3 s"},
      {"\"L\"0", 7, "L7"},
      {"\\L0", 7, "L7"},
      {"_(#,##0_)", 1234, " 1,234 "},
      {"[Red]0.0", 2, "2.0"},
      {"[$¥-804]#,##0.00", 1234.5, "¥1,234.50"},
      {"0.00;(0.00);\"zero\"", 1.5, "1.50"},
      {"0.00;(0.00);\"zero\"", -1.5, "(1.50)"},
      {"0.00;(0.00);\"zero\"", 0, "zero"},
      {"0;-0;;@", 0, ""},
      {"@", 12.5, "12.5"},
      {"# ?/?", 1.5, "1.5"},  // fractions are shown as General
      {"yyyy-mm-dd", 45322, "2024-01-31"},
      {"m/d/yyyy", 45322, "1/31/2024"},
      {"yyyy\"年\"m\"月\"d\"日\"", 45322, "2024年1月31日"},
      {"d-mmm-yy", 45322, "31-Jan-24"},
      {"dddd, mmmm d", 45322, "Wednesday, January 31"},
      {"yyyy-mm-dd h:mm", 45322.75, "2024-01-31 18:00"},
      {"yyyy-mm-dd", -1, "########"},
      {"yyyy/m/d", 60, "1900/2/29"},
      {"yyyy/m/d", 61, "1900/3/1"},
      {"yyyy/m/d", 1, "1900/1/1"},
      {"h:mm:ss", 0.5, "12:00:00"},
      {"h:mm:ss", 0.75 + 1.6 / 86400, "18:00:02"},
      {"h:mm", 0.75 + 59.0 / 86400, "18:00"},  // seconds not shown are dropped, not rounded up
      {"mm:ss.0", 1.26 / 86400, "00:01.3"},
      {"[h]:mm", 1.5, "36:00"},
      {"[mm]:ss", 0.5 / 24, "30:00"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"上午/下午h\"时\"mm\"分\"", 0.25, "上午6时00分"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.code), c.shown) << c.code << " " << c.value;
}

TEST(NumberFormat, CountsDaysFrom1904WhenTheWorkbookDoes) {
  EXPECT_EQ(FormatNumber(0, "yyyy-mm-dd", DateSystem::k1904), "1904-01-01");
  EXPECT_EQ(FormatNumber(43860, "yyyy-mm-dd", DateSystem::k1904), "2024-01-31");
  EXPECT_EQ(FormatNumber(43860, "dddd", DateSystem::k1904), "Wednesday");
}

TEST(NumberFormat, DamagedCodesNeverFail) {
  for (const char* code : {"\"open", "[Red", "0.0E+", "\\", "*", "_", ";;;;;;", "[$", "yyyy;@;0"}) {
    EXPECT_NO_FATAL_FAILURE(FormatNumber(1234.5, code)) << code;
  }
  EXPECT_EQ(FormatNumber(1.5, std::string(300, '0')), "1.5");  // longer than any program allows
  EXPECT_EQ(FormatNumber(1e300, "0"), "1" + std::string(300, '0'));
}

TEST(BuiltInNumberFormat, NamesTheStandardCodes) {
  const struct {
    int id;
    const char* code;
  } cases[] = {{0, "General"},  {1, "0"},          {2, "0.00"},      {3, "#,##0"},     {4, "#,##0.00"},
               {9, "0%"},       {10, "0.00%"},     {11, "0.00E+00"}, {14, "yyyy/m/d"}, {20, "h:mm"},
               {21, "h:mm:ss"}, {46, "[h]:mm:ss"}, {49, "@"},        {100, "General"}, {-1, "General"}};
  for (const auto& c : cases) EXPECT_EQ(BuiltInNumberFormat(c.id), c.code) << c.id;
}

TEST(CellNumberFormats, AStyleShowsItsFormatAndDefinedCodesReplaceBuiltInOnes) {
  CellNumberFormats formats;
  formats.AddStyle(0);
  formats.AddStyle(2);
  formats.AddStyle(164);
  formats.AddStyle(14);
  formats.DefineFormat(164, "0.0%");
  formats.DefineFormat(14, "yyyy-mm-dd");
  EXPECT_EQ(formats.Display(1.259, 0), "1.259");
  EXPECT_EQ(formats.Display(1.259, 1), "1.26");
  EXPECT_EQ(formats.Display(0.5, 2), "50.0%");
  EXPECT_EQ(formats.Display(45322, 3), "2024-01-31");
  EXPECT_EQ(formats.Display(1.259, 99), "1.259");  // a style the workbook does not have
  formats.SetDateSystem(DateSystem::k1904);
  EXPECT_EQ(formats.Display(0, 3), "1904-01-01");
}

}  // namespace
}  // namespace tavir
