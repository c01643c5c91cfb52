#include "tests/console/core/spreadsheet/workbook_files.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace tavir::testing {

void WriteXlsx(const std::filesystem::path& path, const CellRows& rows, const XlsxOptions& options) {
  lxw_workbook_options workbookOptions{};
  workbookOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &workbookOptions);
  ASSERT_NE(workbook, nullptr);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(static_cast<std::size_t>(options.firstRow) + r);
      const auto col = static_cast<lxw_col_t>(static_cast<std::size_t>(options.firstColumn) + c);
      const Cell& cell = rows[r][c];
      if (const auto* text = std::get_if<std::string>(&cell)) {
        worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
      } else if (const auto* number = std::get_if<double>(&cell)) {
        worksheet_write_number(sheet, row, col, *number, nullptr);
      } else if (const auto* flag = std::get_if<bool>(&cell)) {
        worksheet_write_boolean(sheet, row, col, *flag ? 1 : 0, nullptr);
      } else if (const auto* formatted = std::get_if<FormattedNumber>(&cell)) {
        lxw_format* format = workbook_add_format(workbook);
        if (formatted->code.empty()) {
          format_set_num_format_index(format, static_cast<std::uint8_t>(formatted->builtInId));
        } else {
          format_set_num_format(format, formatted->code.c_str());
        }
        worksheet_write_number(sheet, row, col, formatted->value, format);
      } else if (const auto* formula = std::get_if<Formula>(&cell)) {
        worksheet_write_formula(sheet, row, col, formula->formula.c_str(), nullptr);
      }
    }
  }
  ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

void WriteZip(const std::filesystem::path& path, const std::map<std::string, std::string>& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, content] : parts) {
    // The archive copies nothing until it is closed; the map outlives that.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

std::map<std::string, std::string> MinimalPackage(const std::string& sheetXml,
                                                  const std::string& sharedStringsXml) {
  std::map<std::string, std::string> parts{
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"xl/workbook.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
       R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
       R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
       R"(</Relationships>)"},
      {"xl/worksheets/sheet1.xml", sheetXml},
  };
  if (!sharedStringsXml.empty()) parts["xl/sharedStrings.xml"] = sharedStringsXml;
  return parts;
}

std::string SheetXml(const std::string& rows, const std::string& dimension) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  if (!dimension.empty()) xml += R"(<dimension ref=")" + dimension + R"("/>)";
  return xml + "<sheetData>" + rows + "</sheetData></worksheet>";
}

}  // namespace tavir::testing
