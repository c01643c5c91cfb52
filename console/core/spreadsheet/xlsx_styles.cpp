#include "console/core/spreadsheet/xlsx_styles.h"

#include <charconv>

#include "console/core/spreadsheet/xlsx_xml.h"

namespace tavir {
namespace {

// Format ids are 0 … 0xFFFF in every program that writes them; anything else is no id.
constexpr int kMaxFormatId = 0xFFFF;

int FormatId(const pugi::xml_node& node) {
  const std::string_view text = AttributeNamed(node, "numFmtId").value();
  int id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size() || id < 0 || id > kMaxFormatId) return 0;
  return id;
}

}  // namespace

CellNumberFormats ParseXlsxStyles(std::string_view xml) {
  CellNumberFormats formats;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions)) return formats;
  const pugi::xml_node styleSheet = doc.document_element();
  for (pugi::xml_node format : FirstChildNamed(styleSheet, "numFmts").children()) {
    if (format.type() != pugi::node_element || LocalName(format.name()) != "numFmt") continue;
    formats.DefineFormat(FormatId(format), AttributeNamed(format, "formatCode").value());
  }
  for (pugi::xml_node style : FirstChildNamed(styleSheet, "cellXfs").children()) {
    if (style.type() != pugi::node_element || LocalName(style.name()) != "xf") continue;
    if (formats.styleCount() >= CellNumberFormats::kMaxStyles) break;
    formats.AddStyle(FormatId(style));
  }
  return formats;
}

}  // namespace tavir
