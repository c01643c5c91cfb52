#include "common/qxf/qxf_channel_function.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

namespace tavir {
namespace {

struct PresetFunction {
  std::string_view preset;
  QxfFunction function;
};

// Channel presets of the format. Fine channels of a wheel, zoom or dimmer share the coarse
// channel's icon; those of red, green, blue, pan and tilt are told apart because the model has
// fields for the coarse channels.
constexpr PresetFunction kPresets[] = {
    {"IntensityMasterDimmer", QxfFunction::Dimmer},
    {"IntensityMasterDimmerFine", QxfFunction::Dimmer},
    {"IntensityDimmer", QxfFunction::Dimmer},
    {"IntensityDimmerFine", QxfFunction::Dimmer},
    {"IntensityRed", QxfFunction::Red},
    {"IntensityRedFine", QxfFunction::RedFine},
    {"IntensityGreen", QxfFunction::Green},
    {"IntensityGreenFine", QxfFunction::GreenFine},
    {"IntensityBlue", QxfFunction::Blue},
    {"IntensityBlueFine", QxfFunction::BlueFine},
    {"IntensityWhite", QxfFunction::White},
    {"IntensityWhiteFine", QxfFunction::White},
    {"IntensityCyan", QxfFunction::ColourMixing},
    {"IntensityCyanFine", QxfFunction::ColourMixing},
    {"IntensityMagenta", QxfFunction::ColourMixing},
    {"IntensityMagentaFine", QxfFunction::ColourMixing},
    {"IntensityYellow", QxfFunction::ColourMixing},
    {"IntensityYellowFine", QxfFunction::ColourMixing},
    {"IntensityAmber", QxfFunction::ColourMixing},
    {"IntensityAmberFine", QxfFunction::ColourMixing},
    {"IntensityUV", QxfFunction::ColourMixing},
    {"IntensityUVFine", QxfFunction::ColourMixing},
    {"IntensityLime", QxfFunction::ColourMixing},
    {"IntensityLimeFine", QxfFunction::ColourMixing},
    {"IntensityIndigo", QxfFunction::ColourMixing},
    {"IntensityIndigoFine", QxfFunction::ColourMixing},
    {"IntensityHue", QxfFunction::ColourMixing},
    {"IntensityHueFine", QxfFunction::ColourMixing},
    {"IntensitySaturation", QxfFunction::ColourMixing},
    {"IntensitySaturationFine", QxfFunction::ColourMixing},
    {"IntensityLightness", QxfFunction::ColourMixing},
    {"IntensityLightnessFine", QxfFunction::ColourMixing},
    {"IntensityValue", QxfFunction::ColourMixing},
    {"IntensityValueFine", QxfFunction::ColourMixing},
    {"PositionPan", QxfFunction::Pan},
    {"PositionPanFine", QxfFunction::PanFine},
    {"PositionTilt", QxfFunction::Tilt},
    {"PositionTiltFine", QxfFunction::TiltFine},
    {"PositionXAxis", QxfFunction::Pan},
    {"PositionYAxis", QxfFunction::Tilt},
    {"SpeedPanSlowFast", QxfFunction::Speed},
    {"SpeedPanFastSlow", QxfFunction::Speed},
    {"SpeedTiltSlowFast", QxfFunction::Speed},
    {"SpeedTiltFastSlow", QxfFunction::Speed},
    {"SpeedPanTiltSlowFast", QxfFunction::Speed},
    {"SpeedPanTiltFastSlow", QxfFunction::Speed},
    {"ColorMacro", QxfFunction::ColourWheel},
    {"ColorWheel", QxfFunction::ColourWheel},
    {"ColorWheelFine", QxfFunction::ColourWheel},
    {"ColorRGBMixer", QxfFunction::ColourMixing},
    {"ColorCTOMixer", QxfFunction::ColourTemperature},
    {"ColorCTCMixer", QxfFunction::ColourTemperature},
    {"ColorCTBMixer", QxfFunction::ColourTemperature},
    {"GoboWheel", QxfFunction::GoboWheel},
    {"GoboWheelFine", QxfFunction::GoboWheel},
    {"GoboIndex", QxfFunction::GoboRotation},
    {"GoboIndexFine", QxfFunction::GoboRotation},
    {"ShutterStrobeSlowFast", QxfFunction::Strobe},
    {"ShutterStrobeFastSlow", QxfFunction::Strobe},
    {"ShutterIrisMinToMax", QxfFunction::Iris},
    {"ShutterIrisMaxToMin", QxfFunction::Iris},
    {"ShutterIrisFine", QxfFunction::Iris},
    {"BeamFocusNearFar", QxfFunction::Focus},
    {"BeamFocusFarNear", QxfFunction::Focus},
    {"BeamFocusFine", QxfFunction::Focus},
    {"BeamZoomSmallBig", QxfFunction::Fader},
    {"BeamZoomBigSmall", QxfFunction::Fader},
    {"BeamZoomFine", QxfFunction::Fader},
    {"PrismRotationSlowFast", QxfFunction::PrismRotation},
    {"PrismRotationFastSlow", QxfFunction::PrismRotation},
    {"NoFunction", QxfFunction::Fader},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool NameHas(const std::string& lowerName, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return lowerName.find(word) != std::string::npos; });
}

QxfFunction IntensityFunction(const QxfChannel& channel) {
  const bool fine = channel.byte == 1;
  if (channel.colour == "Red") return fine ? QxfFunction::RedFine : QxfFunction::Red;
  if (channel.colour == "Green") return fine ? QxfFunction::GreenFine : QxfFunction::Green;
  if (channel.colour == "Blue") return fine ? QxfFunction::BlueFine : QxfFunction::Blue;
  if (channel.colour == "White") return QxfFunction::White;
  if (!channel.colour.empty()) return QxfFunction::ColourMixing;
  return QxfFunction::Dimmer;
}

// The older form: the group, refined by words of the name where one group holds several icons.
QxfFunction GroupFunction(const QxfChannel& channel) {
  const std::string name = Lower(channel.name);
  const std::string_view group = channel.group;
  // A channel without a group is an intensity channel in this format.
  if (group == "Intensity" || group.empty()) return IntensityFunction(channel);
  if (group == "Colour") {
    if (NameHas(name, {"cto", "ctb", "ctc", "temperature", "temp"})) return QxfFunction::ColourTemperature;
    if (NameHas(name, {"cyan", "magenta", "yellow", "mix", "cmy"})) return QxfFunction::ColourMixing;
    return QxfFunction::ColourWheel;
  }
  if (group == "Gobo")
    return NameHas(name, {"rot", "index"}) ? QxfFunction::GoboRotation : QxfFunction::GoboWheel;
  if (group == "Pan") return channel.byte == 1 ? QxfFunction::PanFine : QxfFunction::Pan;
  if (group == "Tilt") return channel.byte == 1 ? QxfFunction::TiltFine : QxfFunction::Tilt;
  if (group == "Prism") return NameHas(name, {"rot"}) ? QxfFunction::PrismRotation : QxfFunction::Prism;
  if (group == "Shutter") return NameHas(name, {"iris"}) ? QxfFunction::Iris : QxfFunction::Strobe;
  if (group == "Beam") {
    if (NameHas(name, {"focus"})) return QxfFunction::Focus;
    if (NameHas(name, {"iris"})) return QxfFunction::Iris;
    return QxfFunction::Fader;
  }
  if (group == "Speed") return QxfFunction::Speed;
  if (group == "Effect")
    return NameHas(name, {"smoke", "fog", "haze"}) ? QxfFunction::Smoke : QxfFunction::Fader;
  if (group == "Maintenance" || group == "Nothing") return QxfFunction::Fader;
  return QxfFunction::UnknownGroup;
}

}  // namespace

QxfFunction ClassifyQxfChannel(const QxfChannel& channel, bool smokeFixture) {
  QxfFunction function = QxfFunction::UnknownGroup;
  const auto* known = std::find_if(std::begin(kPresets), std::end(kPresets),
                                   [&](const PresetFunction& p) { return p.preset == channel.preset; });
  if (!channel.preset.empty() && known != std::end(kPresets)) {
    function = known->function;
  } else if (!channel.preset.empty() && channel.group.empty()) {
    // A preset of a newer format version: its group is unknown here too.
    function = QxfFunction::UnknownGroup;
  } else {
    function = GroupFunction(channel);
  }
  // The output of a smoke machine or hazer is its intensity.
  if (smokeFixture && function == QxfFunction::Dimmer) return QxfFunction::Smoke;
  return function;
}

bool IsFineQxfChannel(const QxfChannel& channel) {
  constexpr std::string_view kFine = "Fine";
  return channel.byte == 1 || std::string_view(channel.preset).ends_with(kFine);
}

ChannelIcon IconOfFunction(QxfFunction function) {
  switch (function) {
    case QxfFunction::Fader:
    case QxfFunction::UnknownGroup:
      return ChannelIcon::Fader;
    case QxfFunction::Dimmer:
      return ChannelIcon::Dimmer;
    case QxfFunction::Red:
    case QxfFunction::RedFine:
      return ChannelIcon::Red;
    case QxfFunction::Green:
    case QxfFunction::GreenFine:
      return ChannelIcon::Green;
    case QxfFunction::Blue:
    case QxfFunction::BlueFine:
      return ChannelIcon::Blue;
    case QxfFunction::White:
      return ChannelIcon::White;
    case QxfFunction::ColourMixing:
      return ChannelIcon::ColourMixing;
    case QxfFunction::ColourWheel:
      return ChannelIcon::ColourWheel1;
    case QxfFunction::ColourTemperature:
      return ChannelIcon::ColourTemperature;
    case QxfFunction::GoboWheel:
      return ChannelIcon::GoboWheel1;
    case QxfFunction::GoboRotation:
      return ChannelIcon::GoboRotation1;
    case QxfFunction::Pan:
      return ChannelIcon::XAxis;
    case QxfFunction::PanFine:
      return ChannelIcon::XFine;
    case QxfFunction::Tilt:
      return ChannelIcon::YAxis;
    case QxfFunction::TiltFine:
      return ChannelIcon::YFine;
    case QxfFunction::Prism:
      return ChannelIcon::Prism;
    case QxfFunction::PrismRotation:
      return ChannelIcon::PrismRotation;
    case QxfFunction::Strobe:
      return ChannelIcon::Strobe;
    case QxfFunction::Iris:
      return ChannelIcon::Iris;
    case QxfFunction::Focus:
      return ChannelIcon::Focus;
    case QxfFunction::Speed:
      return ChannelIcon::Speed;
    case QxfFunction::Smoke:
      return ChannelIcon::Smoke;
  }
  return ChannelIcon::Fader;
}

}  // namespace tavir
