#include "tools/fixture_file_json.h"

#include <string>
#include <string_view>

#include "common/fixture_library_file.h"

namespace tavir {
namespace {

using nlohmann::json;

// The eight one-byte fields after the kind, in file order.
struct ByteField {
  const char* key;
  std::uint8_t FixtureType::*member;
};
constexpr ByteField kByteFields[] = {
    {"channelCount", &FixtureType::channelCount}, {"rgbEnabled", &FixtureType::rgbEnabled},
    {"redChannel", &FixtureType::redChannel},     {"greenChannel", &FixtureType::greenChannel},
    {"blueChannel", &FixtureType::blueChannel},   {"xChannel", &FixtureType::xChannel},
    {"yChannel", &FixtureType::yChannel},         {"xFineChannel", &FixtureType::xFineChannel},
    {"yFineChannel", &FixtureType::yFineChannel},
};

struct TextField {
  const char* key;
  std::string FixtureType::*member;
};
constexpr TextField kTextFields[] = {
    {"manufacturer", &FixtureType::manufacturer},
    {"name", &FixtureType::name},
    {"iconName", &FixtureType::iconName},
};

Result<std::uint8_t> ByteFrom(const json& value, const std::string& where) {
  if (!value.is_number_integer()) return Error{where + " must be an integer from 0 to 255"};
  const auto number = value.get<long long>();
  if (number < 0 || number > 255) return Error{where + " must be an integer from 0 to 255"};
  return static_cast<std::uint8_t>(number);
}

Status ExpectText(const json& object, const char* key, std::string_view expected) {
  auto it = object.find(key);
  if (it == object.end()) return Status::Ok();
  if (!it->is_string() || it->get<std::string>() != expected) {
    return Error{std::string("\"") + key + "\" must be \"" + std::string(expected) +
                 "\" (the only one written)"};
  }
  return Status::Ok();
}

std::string ChannelName(std::size_t index) {
  return "channel " + std::to_string(index + 1);
}

}  // namespace

json FixtureToJson(const FixtureType& fixture) {
  json out = json::object();
  out["magic"] = kFixtureLibraryMagic;
  out["version"] = kFixtureLibraryVersion;
  out["kind"] = static_cast<int>(fixture.kind);
  for (const ByteField& field : kByteFields) out[field.key] = fixture.*field.member;
  json icons = json::array();
  for (ChannelIcon icon : fixture.channelIcons) icons.push_back(static_cast<int>(icon));
  out["channelIcons"] = icons;
  out["channelDescriptions"] = fixture.channelDescriptions;
  for (const TextField& field : kTextFields) out[field.key] = fixture.*field.member;
  return out;
}

Result<FixtureType> FixtureFromJson(const json& in) {
  if (!in.is_object()) return Error{"the JSON must be an object"};
  if (Status magic = ExpectText(in, "magic", kFixtureLibraryMagic); !magic) return Error{magic.message()};
  if (Status version = ExpectText(in, "version", kFixtureLibraryVersion); !version)
    return Error{version.message()};

  FixtureType fixture;
  const auto find = [&in](const char* key) -> Result<json> {
    auto it = in.find(key);
    if (it == in.end()) return Error{std::string(key) + " is missing"};
    return *it;
  };

  auto kind = find("kind");
  if (!kind) return kind.error();
  auto kindByte = ByteFrom(kind.value(), "kind");
  if (!kindByte) return kindByte.error();
  fixture.kind = static_cast<FixtureKind>(kindByte.value());

  for (const ByteField& field : kByteFields) {
    auto value = find(field.key);
    if (!value) return value.error();
    auto byte = ByteFrom(value.value(), field.key);
    if (!byte) return byte.error();
    fixture.*field.member = byte.value();
  }

  auto icons = find("channelIcons");
  if (!icons) return icons.error();
  if (!icons.value().is_array() || icons.value().size() != kFixtureMaxChannels) {
    return Error{"channelIcons must be an array of 40 icon codes"};
  }
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i) {
    auto code = ByteFrom(icons.value()[i], "channelIcons[" + std::to_string(i) + "]");
    if (!code) return code.error();
    fixture.channelIcons[i] = static_cast<ChannelIcon>(code.value());
  }

  auto descriptions = find("channelDescriptions");
  if (!descriptions) return descriptions.error();
  if (!descriptions.value().is_array() || descriptions.value().size() != kFixtureMaxChannels) {
    return Error{"channelDescriptions must be an array of 40 texts"};
  }
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i) {
    const json& text = descriptions.value()[i];
    if (!text.is_string()) return Error{"channelDescriptions[" + std::to_string(i) + "] must be a text"};
    fixture.channelDescriptions[i] = text.get<std::string>();
  }

  for (const TextField& field : kTextFields) {
    auto text = find(field.key);
    if (!text) return text.error();
    if (!text.value().is_string()) return Error{std::string(field.key) + " must be a text"};
    fixture.*field.member = text.value().get<std::string>();
  }
  return fixture;
}

Result<json> FixtureLibraryToJson(std::span<const std::uint8_t> file) {
  Result<FixtureType> fixture = DecodeFixtureLibrary(file);
  if (!fixture) return fixture.error();
  return FixtureToJson(fixture.value());
}

Result<std::vector<std::uint8_t>> FixtureLibraryFromJson(const json& in) {
  Result<FixtureType> fixture = FixtureFromJson(in);
  if (!fixture) return fixture.error();
  return EncodeFixtureLibrary(fixture.value());
}

FileReport CheckFixtureLibrary(std::span<const std::uint8_t> file) {
  FileReport report;
  Result<FixtureType> decoded = DecodeFixtureLibrary(file);
  if (!decoded) {
    report.errors.push_back(decoded.error().message);
    return report;
  }
  const FixtureType& fixture = decoded.value();
  if (FixtureKindName(fixture.kind).empty()) {
    report.warnings.push_back("kind " + std::to_string(static_cast<int>(fixture.kind)) +
                              " is none of 0 to 3");
  }
  const unsigned count = fixture.channelCount;
  if (count == 0 || count > kFixtureMaxChannels) {
    report.warnings.push_back("channelCount " + std::to_string(count) + " is outside 1 to 40");
  }
  if (fixture.rgbEnabled > 1) {
    report.warnings.push_back("rgbEnabled is " + std::to_string(fixture.rgbEnabled) + ", neither 0 nor 1");
  }
  const auto checkChannel = [&](const char* key, std::uint8_t channel) {
    if (channel == 0 || channel > count) {
      report.warnings.push_back(std::string(key) + " " + std::to_string(channel) +
                                " is not a channel of the fixture");
    }
  };
  // Channel numbers count only where the fixture uses them.
  if (fixture.rgbEnabled == 1) {
    checkChannel("redChannel", fixture.redChannel);
    checkChannel("greenChannel", fixture.greenChannel);
    checkChannel("blueChannel", fixture.blueChannel);
  }
  if (fixture.kind == FixtureKind::MovingHead) {
    checkChannel("xChannel", fixture.xChannel);
    checkChannel("yChannel", fixture.yChannel);
    checkChannel("xFineChannel", fixture.xFineChannel);
    checkChannel("yFineChannel", fixture.yFineChannel);
  }
  for (std::size_t i = 0; i < count && i < kFixtureMaxChannels; ++i) {
    if (ChannelIconName(fixture.channelIcons[i]).empty()) {
      report.warnings.push_back(ChannelName(i) + ": icon code " +
                                std::to_string(static_cast<int>(fixture.channelIcons[i])) +
                                " is none of 0 to 25");
    }
  }
  return report;
}

}  // namespace tavir
