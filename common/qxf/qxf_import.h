#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixture_type.h"
#include "common/qxf/qxf_definition.h"
#include "common/result.h"

namespace tavir {

// Something of a mode the library model cannot hold, said so rather than dropped.
enum class QxfNoteKind : std::uint8_t {
  ExtraColourChannels,  // further red/green/blue channels: their icons stay, the RGB control drives the first
  ColourFineChannels,   // fine bytes of red/green/blue: icons only, the RGB control drives the coarse ones
  NoRgbControl,         // some of red, green and blue but not all three
  ExtraPositionChannels,  // further pan/tilt channels: their icons stay, the X/Y control drives the first
  UnknownGroups,          // channels of a group this importer does not know: plain faders
};

struct QxfNote {
  QxfNoteKind kind;
  std::vector<int> channels;  // 1-based channels of the mode
  std::string detail;         // the unknown groups, or the missing colours
};

// Why a mode did not become a model.
enum class QxfSkipReason : std::uint8_t {
  TooManyChannels,  // more than a model holds (kFixtureMaxChannels)
  NoChannels,
};

struct QxfImportedMode {
  std::string modeName;
  int channelCount = 0;
  std::optional<FixtureType> model;  // empty when the mode was left out
  std::optional<QxfSkipReason> skipped;
  std::vector<QxfNote> notes;
};

struct QxfImport {
  std::string manufacturer;
  std::string model;
  std::string type;
  std::vector<QxfImportedMode> modes;  // in the definition's order
};

// The kind of model for a definition's type: moving heads and scanners, smoke machines and
// hazers, dimmers; everything else is an effect light.
FixtureKind KindOfQxfType(std::string_view type);
// The model's icon name: the type in lower case, words joined by '-' ("moving-head").
std::string IconNameOfQxfType(std::string_view type);

// One model per mode: name "model (mode)", the manufacturer, the channels with their names as
// descriptions and their icons, red/green/blue and X/Y with fine where the definition has them.
QxfImport ImportQxfDefinition(const QxfDefinition& definition);

// Parses and imports in one step; the error is the parser's.
Result<QxfImport> ImportQxf(std::span<const std::uint8_t> bytes);

// The note and the skip reason in words for reports and logs (English, like the tool's output).
std::string DescribeQxfNote(const QxfNote& note);
std::string DescribeQxfSkip(QxfSkipReason reason, int channelCount);

}  // namespace tavir
