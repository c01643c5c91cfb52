#include "common/qxf/qxf_import.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include "common/qxf/qxf_channel_function.h"

namespace tavir {
namespace {

// Wheels and rotations a model tells apart; further ones share the second icon.
struct WheelCounter {
  int seen = 0;
  ChannelIcon Next(ChannelIcon first, ChannelIcon second, bool fine) {
    if (fine) return seen <= 1 ? first : second;
    ++seen;
    return seen == 1 ? first : second;
  }
};

// Builds one model from one mode, collecting what the model cannot hold.
class ModeMapper {
 public:
  ModeMapper(const QxfDefinition& definition,
             const std::unordered_map<std::string, const QxfChannel*>& channels)
      : definition_(definition), channels_(channels) {}

  QxfImportedMode Map(const QxfMode& mode) {
    QxfImportedMode imported;
    imported.modeName = mode.name;
    imported.channelCount = static_cast<int>(mode.channels.size());
    if (mode.channels.empty()) {
      imported.skipped = QxfSkipReason::NoChannels;
      return imported;
    }
    if (mode.channels.size() > kFixtureMaxChannels) {
      imported.skipped = QxfSkipReason::TooManyChannels;
      return imported;
    }
    model_ = StartFixtureRecord();
    model_.kind = KindOfQxfType(definition_.type);
    model_.channelCount = static_cast<std::uint8_t>(mode.channels.size());
    model_.manufacturer = definition_.manufacturer;
    model_.name = definition_.model + " (" + mode.name + ")";
    model_.iconName = IconNameOfQxfType(definition_.type);
    for (std::size_t i = 0; i < mode.channels.size(); ++i) {
      const auto found = channels_.find(mode.channels[i]);
      // The parser refuses modes naming undefined channels; a definition built by hand may not.
      const QxfChannel undefined{mode.channels[i], "(undefined)", 0, {}, {}};
      MapChannel(static_cast<int>(i) + 1, found != channels_.end() ? *found->second : undefined);
    }
    FinishRgb();
    imported.model = model_;
    imported.notes = std::move(notes_);
    return imported;
  }

 private:
  void MapChannel(int number, const QxfChannel& channel) {
    const bool smoke = KindOfQxfType(definition_.type) == FixtureKind::SmokeMachine;
    const QxfFunction function = ClassifyQxfChannel(channel, smoke);
    const bool fine = IsFineQxfChannel(channel);
    ChannelIcon icon = IconOfFunction(function);
    switch (function) {
      case QxfFunction::Red:
        Assign(model_.redChannel, redSet_, number, QxfNoteKind::ExtraColourChannels);
        break;
      case QxfFunction::Green:
        Assign(model_.greenChannel, greenSet_, number, QxfNoteKind::ExtraColourChannels);
        break;
      case QxfFunction::Blue:
        Assign(model_.blueChannel, blueSet_, number, QxfNoteKind::ExtraColourChannels);
        break;
      case QxfFunction::RedFine:
      case QxfFunction::GreenFine:
      case QxfFunction::BlueFine:
        Note(QxfNoteKind::ColourFineChannels, number);
        break;
      case QxfFunction::Pan:
        Assign(model_.xChannel, xSet_, number, QxfNoteKind::ExtraPositionChannels);
        break;
      case QxfFunction::Tilt:
        Assign(model_.yChannel, ySet_, number, QxfNoteKind::ExtraPositionChannels);
        break;
      case QxfFunction::PanFine:
        Assign(model_.xFineChannel, xFineSet_, number, QxfNoteKind::ExtraPositionChannels);
        break;
      case QxfFunction::TiltFine:
        Assign(model_.yFineChannel, yFineSet_, number, QxfNoteKind::ExtraPositionChannels);
        break;
      case QxfFunction::ColourWheel:
        icon = colourWheels_.Next(ChannelIcon::ColourWheel1, ChannelIcon::ColourWheel2, fine);
        break;
      case QxfFunction::GoboWheel:
        icon = goboWheels_.Next(ChannelIcon::GoboWheel1, ChannelIcon::GoboWheel2, fine);
        break;
      case QxfFunction::GoboRotation:
        icon = goboRotations_.Next(ChannelIcon::GoboRotation1, ChannelIcon::GoboRotation2, fine);
        break;
      case QxfFunction::UnknownGroup:
        Note(QxfNoteKind::UnknownGroups, number, channel.group.empty() ? channel.preset : channel.group);
        break;
      default:
        break;
    }
    const auto index = static_cast<std::size_t>(number - 1);
    model_.channelIcons[index] = icon;
    model_.channelDescriptions[index] = channel.name;
  }

  void Assign(std::uint8_t& field, bool& set, int number, QxfNoteKind extraKind) {
    if (set) {
      Note(extraKind, number);
      return;
    }
    field = static_cast<std::uint8_t>(number);
    set = true;
  }

  void Note(QxfNoteKind kind, int number, const std::string& detail = {}) {
    auto found = std::find_if(notes_.begin(), notes_.end(), [&](const QxfNote& n) { return n.kind == kind; });
    if (found == notes_.end()) {
      notes_.push_back(QxfNote{kind, {}, {}});
      found = notes_.end() - 1;
    }
    found->channels.push_back(number);
    if (detail.empty()) return;
    if (found->detail.find(detail) == std::string::npos) {
      found->detail += found->detail.empty() ? detail : ", " + detail;
    }
  }

  void FinishRgb() {
    if (redSet_ && greenSet_ && blueSet_) {
      model_.rgbEnabled = 1;
      return;
    }
    if (!redSet_ && !greenSet_ && !blueSet_) return;
    // A model with only some colours keeps their icons; the RGB control needs all three.
    std::string missing;
    for (auto [set, colour] :
         {std::pair{redSet_, "red"}, std::pair{greenSet_, "green"}, std::pair{blueSet_, "blue"}}) {
      if (!set) missing += missing.empty() ? colour : std::string(", ") + colour;
    }
    std::vector<int> present;
    for (auto [set, channel] :
         {std::pair{redSet_, model_.redChannel}, std::pair{greenSet_, model_.greenChannel},
          std::pair{blueSet_, model_.blueChannel}}) {
      if (set) present.push_back(channel);
    }
    std::sort(present.begin(), present.end());
    notes_.push_back(QxfNote{QxfNoteKind::NoRgbControl, std::move(present), missing});
    // The fields the model cannot use go back to their start values.
    model_.redChannel = model_.greenChannel = model_.blueChannel = 1;
  }

  const QxfDefinition& definition_;
  const std::unordered_map<std::string, const QxfChannel*>& channels_;
  FixtureType model_;
  std::vector<QxfNote> notes_;
  bool redSet_ = false, greenSet_ = false, blueSet_ = false;
  bool xSet_ = false, ySet_ = false, xFineSet_ = false, yFineSet_ = false;
  WheelCounter colourWheels_, goboWheels_, goboRotations_;
};

std::string JoinChannels(const std::vector<int>& channels) {
  std::string text;
  for (int channel : channels) text += (text.empty() ? "" : ", ") + std::to_string(channel);
  return text;
}

}  // namespace

FixtureKind KindOfQxfType(std::string_view type) {
  if (type == "Moving Head" || type == "Scanner") return FixtureKind::MovingHead;
  if (type == "Smoke" || type == "Hazer") return FixtureKind::SmokeMachine;
  if (type == "Dimmer") return FixtureKind::DimmerPack;
  return FixtureKind::EffectLight;
}

std::string IconNameOfQxfType(std::string_view type) {
  std::string name;
  bool gap = false;
  for (unsigned char c : type) {
    if (std::isalnum(c) != 0) {
      if (gap && !name.empty()) name += '-';
      name += static_cast<char>(std::tolower(c));
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

QxfImport ImportQxfDefinition(const QxfDefinition& definition) {
  QxfImport imported{definition.manufacturer, definition.model, definition.type, {}};
  std::unordered_map<std::string, const QxfChannel*> channels;
  for (const QxfChannel& channel : definition.channels) channels.emplace(channel.name, &channel);
  for (const QxfMode& mode : definition.modes)
    imported.modes.push_back(ModeMapper(definition, channels).Map(mode));
  return imported;
}

Result<QxfImport> ImportQxf(std::span<const std::uint8_t> bytes) {
  auto definition = ParseQxfDefinition(bytes);
  if (!definition.ok()) return definition.error();
  return ImportQxfDefinition(definition.value());
}

std::string DescribeQxfNote(const QxfNote& note) {
  const std::string channels = JoinChannels(note.channels);
  switch (note.kind) {
    case QxfNoteKind::ExtraColourChannels:
      return "channels " + channels +
             " are further red/green/blue channels: they keep their icons, the RGB control drives only the "
             "first";
    case QxfNoteKind::ColourFineChannels:
      return "channels " + channels +
             " are fine red/green/blue bytes: they keep their icons, the RGB control drives only the coarse "
             "channels";
    case QxfNoteKind::NoRgbControl:
      return "no RGB control: channels " + channels + " have colour icons but there is no " + note.detail +
             " channel";
    case QxfNoteKind::ExtraPositionChannels:
      return "channels " + channels +
             " are further pan/tilt channels: they keep their icons, the X/Y control drives only the first";
    case QxfNoteKind::UnknownGroups:
      return "channels " + channels + " are of unknown groups (" + note.detail + "): plain faders";
  }
  return {};
}

std::string DescribeQxfSkip(QxfSkipReason reason, int channelCount) {
  switch (reason) {
    case QxfSkipReason::TooManyChannels:
      return "left out: " + std::to_string(channelCount) + " channels, a model holds at most " +
             std::to_string(kFixtureMaxChannels);
    case QxfSkipReason::NoChannels:
      return "left out: the mode has no channels";
  }
  return {};
}

}  // namespace tavir
