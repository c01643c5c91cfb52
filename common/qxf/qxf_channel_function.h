#pragma once

#include <cstdint>

#include "common/fixture_type.h"
#include "common/qxf/qxf_definition.h"

namespace tavir {

// What a definition's channel does, as far as a library model can tell it apart. Wheels and
// rotations are numbered per mode later (the first colour wheel of a mode is wheel 1).
enum class QxfFunction : std::uint8_t {
  Fader,  // a known group with no icon of its own (maintenance, zoom, effects ...)
  UnknownGroup,
  Dimmer,
  Red,
  Green,
  Blue,
  RedFine,
  GreenFine,
  BlueFine,
  White,
  ColourMixing,
  ColourWheel,
  ColourTemperature,
  GoboWheel,
  GoboRotation,
  Pan,
  PanFine,
  Tilt,
  TiltFine,
  Prism,
  PrismRotation,
  Strobe,
  Iris,
  Focus,
  Speed,
  Smoke,
};

// The preset names the channel first (the newer form); without a known preset, the group with its
// byte and colour (the older form) and, inside a group, words of the channel's name ("Iris" in the
// shutter group). `smokeFixture` turns intensity into smoke for smoke machines and hazers.
QxfFunction ClassifyQxfChannel(const QxfChannel& channel, bool smokeFixture);

// Whether the channel is the fine byte of another (its byte is 1 or its preset ends in "Fine"): it
// shares the icon of the coarse channel without counting as a further wheel.
bool IsFineQxfChannel(const QxfChannel& channel);

// The icon of a function; wheels and rotations give wheel 1, the mode mapping numbers them.
ChannelIcon IconOfFunction(QxfFunction function);

}  // namespace tavir
