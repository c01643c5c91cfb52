#include "common/qxf/qxf_definition.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "common/unicode_text.h"

namespace tavir {
namespace {

// pugixml's default parse skips a DOCTYPE and expands only the five predefined entities and
// character references; it never reads anything outside the buffer. Declared entities are refused
// before parsing all the same, so a file relying on them is reported rather than half-read.
constexpr unsigned kParseOptions = pugi::parse_default;

Error Refused(std::string what) {
  return Error{std::move(what)};
}

bool Contains(std::span<const std::uint8_t> bytes, std::string_view needle) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const std::string_view text(begin, bytes.size());
  return text.find(needle) != std::string_view::npos;
}

// Checks that need no parse: size, an upper bound of the node count, and entity declarations.
Result<bool> CheckBeforeParse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxQxfBytes)
    return Refused("the file is larger than " + std::to_string(kMaxQxfBytes) + " bytes");
  const auto tags = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), std::uint8_t{'<'}));
  if (tags > kMaxQxfNodes) return Refused("more than " + std::to_string(kMaxQxfNodes) + " XML nodes");
  if (Contains(bytes, "<!ENTITY")) return Refused("declares entities");
  return true;
}

// Walks the tree without recursion, bounding its depth and node count.
Result<bool> CheckTree(const pugi::xml_document& doc) {
  std::vector<std::pair<pugi::xml_node, std::size_t>> pending{{doc, 0}};
  std::size_t nodes = 0;
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (++nodes > kMaxQxfNodes) return Refused("more than " + std::to_string(kMaxQxfNodes) + " XML nodes");
    if (depth > kMaxQxfDepth)
      return Refused("XML nested deeper than " + std::to_string(kMaxQxfDepth) + " levels");
    for (pugi::xml_node child : node.children()) pending.emplace_back(child, depth + 1);
  }
  return true;
}

// A text of the definition, bounded, and valid UTF-8 (a broken sequence becomes U+FFFD) so that
// it reaches the library file as it is reported.
Result<std::string> Text(std::string_view value, std::string_view what) {
  if (value.size() > kMaxQxfTextBytes) {
    return Refused(std::string(what) + " is longer than " + std::to_string(kMaxQxfTextBytes) + " bytes");
  }
  return Utf16ToUtf8(Utf8ToUtf16(value));
}

// The trimmed text of the first child element `name`; empty when there is none.
std::string_view ChildText(pugi::xml_node node, const char* name) {
  std::string_view text = node.child(name).text().get();
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

Result<QxfChannel> ParseChannel(pugi::xml_node node) {
  QxfChannel channel;
  auto name = Text(node.attribute("Name").as_string(), "a channel name");
  if (!name.ok()) return name.error();
  if (name.value().empty()) return Refused("a channel has no name");
  channel.name = std::move(name.value());
  const std::string what = "channel '" + channel.name + "'";
  for (auto [field, text] :
       {std::pair{&channel.group, ChildText(node, "Group")},
        std::pair{&channel.colour, ChildText(node, "Colour")},
        std::pair{&channel.preset, std::string_view(node.attribute("Preset").as_string())}}) {
    auto value = Text(text, "a field of " + what);
    if (!value.ok()) return value.error();
    *field = std::move(value.value());
  }
  if (pugi::xml_node group = node.child("Group")) {
    const int byte = group.attribute("Byte").as_int(0);
    if (byte != 0 && byte != 1)
      return Refused(what + " has the byte " + std::to_string(byte) + " (0 or 1 expected)");
    channel.byte = byte;
  }
  return channel;
}

Result<QxfMode> ParseMode(pugi::xml_node node, const std::unordered_set<std::string>& channelNames) {
  QxfMode mode;
  auto name = Text(node.attribute("Name").as_string(), "a mode name");
  if (!name.ok()) return name.error();
  if (name.value().empty()) return Refused("a mode has no name");
  mode.name = std::move(name.value());
  for (pugi::xml_node entry : node.children("Channel")) {
    if (mode.channels.size() == kMaxQxfModeChannels) {
      return Refused("mode '" + mode.name + "' has more than " + std::to_string(kMaxQxfModeChannels) +
                     " channels");
    }
    auto channelName = Text(entry.text().get(), "a channel name of mode '" + mode.name + "'");
    if (!channelName.ok()) return channelName.error();
    if (!channelNames.contains(channelName.value())) {
      return Refused("mode '" + mode.name + "' uses the channel '" + channelName.value() +
                     "', which is not defined");
    }
    mode.channels.push_back(std::move(channelName.value()));
  }
  return mode;
}

}  // namespace

Result<QxfDefinition> ParseQxfDefinition(std::span<const std::uint8_t> bytes) {
  if (auto checked = CheckBeforeParse(bytes); !checked.ok()) return checked.error();
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!parsed) {
    return Refused(std::string("not XML: ") + parsed.description() + " at byte " +
                   std::to_string(parsed.offset));
  }
  if (auto checked = CheckTree(doc); !checked.ok()) return checked.error();
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "FixtureDefinition")
    return Refused("not a fixture definition (no <FixtureDefinition>)");

  QxfDefinition definition;
  for (auto [field, element] : {std::pair{&definition.manufacturer, "Manufacturer"},
                                std::pair{&definition.model, "Model"}, std::pair{&definition.type, "Type"}}) {
    auto value = Text(ChildText(root, element), element);
    if (!value.ok()) return value.error();
    *field = std::move(value.value());
  }
  if (definition.manufacturer.empty()) return Refused("no <Manufacturer>");
  if (definition.model.empty()) return Refused("no <Model>");

  std::unordered_set<std::string> channelNames;
  for (pugi::xml_node node : root.children("Channel")) {
    if (definition.channels.size() == kMaxQxfChannels)
      return Refused("more than " + std::to_string(kMaxQxfChannels) + " channels");
    auto channel = ParseChannel(node);
    if (!channel.ok()) return channel.error();
    // Real definitions name a channel twice now and then; modes refer to the first, as QLC+ does.
    if (!channelNames.insert(channel.value().name).second) continue;
    definition.channels.push_back(std::move(channel.value()));
  }
  for (pugi::xml_node node : root.children("Mode")) {
    if (definition.modes.size() == kMaxQxfModes)
      return Refused("more than " + std::to_string(kMaxQxfModes) + " modes");
    auto mode = ParseMode(node, channelNames);
    if (!mode.ok()) return mode.error();
    definition.modes.push_back(std::move(mode.value()));
  }
  if (definition.modes.empty()) return Refused("no <Mode>");
  return definition;
}

}  // namespace tavir
