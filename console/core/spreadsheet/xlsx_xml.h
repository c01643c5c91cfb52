#pragma once

#include <pugixml.hpp>
#include <string_view>

namespace tavir {

// Spreadsheet parts may put their elements in a prefixed namespace ("x:row"); only the local name
// counts here.
std::string_view LocalName(const char* qualifiedName);
pugi::xml_node FirstChildNamed(pugi::xml_node parent, std::string_view localName);
pugi::xml_attribute AttributeNamed(pugi::xml_node node, std::string_view localName);

// How every spreadsheet part is parsed: entities decoded, blanks inside texts kept.
inline constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

}  // namespace tavir
