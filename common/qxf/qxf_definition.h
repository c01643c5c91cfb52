#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavir {

// A fixture definition in the QLC+ format (".qxf"), reduced to what a library model can use.
// Both forms of a channel's meaning are kept: the older group with its byte and colour, and the
// newer preset name; either may be empty.
struct QxfChannel {
  std::string name;
  std::string group;   // "Intensity", "Colour", "Pan" ...
  int byte = 0;        // 0 coarse, 1 fine
  std::string colour;  // "Red", "Green" ... for the older intensity channels
  std::string preset;  // "IntensityRed", "PositionPanFine" ...
};

struct QxfMode {
  std::string name;
  // Channel names in DMX order.
  std::vector<std::string> channels;
};

struct QxfDefinition {
  std::string manufacturer;
  std::string model;
  std::string type;  // "Moving Head", "Color Changer" ...
  std::vector<QxfChannel> channels;
  std::vector<QxfMode> modes;
};

// Limits far above any real definition (the largest are under 100 KB, 100 channels, 30 modes), so
// a hostile file is refused before it costs much memory or time.
inline constexpr std::size_t kMaxQxfBytes = 2u * 1024 * 1024;
inline constexpr std::size_t kMaxQxfNodes = 200'000;
inline constexpr std::size_t kMaxQxfDepth = 24;
inline constexpr std::size_t kMaxQxfChannels = 1024;
inline constexpr std::size_t kMaxQxfModes = 256;
inline constexpr std::size_t kMaxQxfModeChannels = 1024;
inline constexpr std::size_t kMaxQxfTextBytes = 1024;

// Parses a definition. The error names what is wrong ("not XML: ...", "declares entities",
// "no <Model>", "mode 'x' names the channel 'y' twice" ...). External entities and DTDs are never
// read or expanded: a definition that declares entities is refused outright.
Result<QxfDefinition> ParseQxfDefinition(std::span<const std::uint8_t> bytes);

}  // namespace tavir
