#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavir {

// What sort of fixture a model is. Stored as the byte found in the file: values above DimmerPack
// can come from files and are kept as they are.
enum class FixtureKind : std::uint8_t {
  MovingHead = 0,
  EffectLight = 1,
  SmokeMachine = 2,
  DimmerPack = 3,
};

// What one channel of a fixture does; the code also picks the fader's icon. Files may carry codes
// outside this list, and they are kept as they are.
enum class ChannelIcon : std::uint8_t {
  Fader = 0,
  Red = 1,
  Green = 2,
  Blue = 3,
  White = 4,
  ColourWheel1 = 5,
  ColourWheel2 = 6,
  GoboWheel1 = 7,
  GoboWheel2 = 8,
  ColourGobo = 9,
  GoboRotation1 = 10,
  GoboRotation2 = 11,
  XAxis = 12,
  YAxis = 13,
  XFine = 14,
  YFine = 15,
  Prism = 16,
  PrismRotation = 17,
  Strobe = 18,
  Iris = 19,
  Focus = 20,
  ColourTemperature = 21,
  Dimmer = 22,
  Speed = 23,
  Smoke = 24,
  ColourMixing = 25,
};

inline constexpr std::size_t kFixtureKindCount = 4;
inline constexpr std::size_t kChannelIconCount = 26;
// Every record and every file carries this many channel slots, whatever the channel count.
inline constexpr std::size_t kFixtureMaxChannels = 40;

// The name the operator sees ("摇头/扫描灯" ...); empty for a value outside the list.
std::string_view FixtureKindName(FixtureKind kind);
// The name the operator sees ("推杆", "红色" ...); empty for a value outside the list.
std::string_view ChannelIconName(ChannelIcon icon);

// One fixture model, as the library file describes it. Plain data: nothing here is checked
// against anything else (a count above 40 or a red channel above the count are kept), because
// files written by other tools carry such values and must survive a read and a rewrite. Channel
// numbers are 1-based within the fixture; texts are UTF-8.
struct FixtureType {
  FixtureKind kind = FixtureKind::MovingHead;
  std::uint8_t channelCount = 0;
  std::uint8_t rgbEnabled = 0;
  std::uint8_t redChannel = 0;
  std::uint8_t greenChannel = 0;
  std::uint8_t blueChannel = 0;
  std::uint8_t xChannel = 0;
  std::uint8_t yChannel = 0;
  std::uint8_t xFineChannel = 0;
  std::uint8_t yFineChannel = 0;
  // Slot i describes channel i + 1; only the first channelCount slots are real channels.
  std::array<ChannelIcon, kFixtureMaxChannels> channelIcons{};
  std::array<std::string, kFixtureMaxChannels> channelDescriptions{};
  std::string manufacturer;
  std::string name;
  std::string iconName;

  bool operator==(const FixtureType&) const = default;
};

// The record a new model starts from: a moving head without a channel count, every channel number
// 1, every icon the plain fader, descriptions "CH1" to "CH40", no texts.
FixtureType StartFixtureRecord();

}  // namespace tavir
