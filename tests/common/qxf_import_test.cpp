// The import of QLC+ fixture definitions: small definitions written here, in both of the
// format's forms, mapped to library models that are written and read back with the library reader.

#include "common/qxf/qxf_import.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/fixture_library_file.h"
#include "common/qxf/qxf_library_files.h"
#include "tests/support/temp_dir.h"

using namespace tavir;
using tavir::testing::TempDir;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A definition with the given channels and modes (the elements as text).
std::string Definition(const std::string& type, const std::string& channels, const std::string& modes,
                       const std::string& model = "Par 7") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE FixtureDefinition>\n"
         "<FixtureDefinition xmlns=\"http://www.qlcplus.org/FixtureDefinition\">\n"
         " <Manufacturer>Acme</Manufacturer>\n <Model>" +
         model + "</Model>\n <Type>" + type + "</Type>\n" + channels + modes + "</FixtureDefinition>\n";
}

std::string PresetChannel(const std::string& name, const std::string& preset) {
  return " <Channel Name=\"" + name + "\" Preset=\"" + preset + "\"/>\n";
}

std::string GroupChannel(const std::string& name, const std::string& group, int byte = 0,
                         const std::string& colour = "") {
  return " <Channel Name=\"" + name + "\">\n  <Group Byte=\"" + std::to_string(byte) + "\">" + group +
         "</Group>\n" + (colour.empty() ? "" : "  <Colour>" + colour + "</Colour>\n") + " </Channel>\n";
}

std::string Mode(const std::string& name, const std::vector<std::string>& channels) {
  std::string text = " <Mode Name=\"" + name + "\">\n";
  for (std::size_t i = 0; i < channels.size(); ++i) {
    text += "  <Channel Number=\"" + std::to_string(i) + "\">" + channels[i] + "</Channel>\n";
  }
  return text + " </Mode>\n";
}

QxfImport MustImport(const std::string& text) {
  auto imported = ImportQxf(Bytes(text));
  EXPECT_TRUE(imported.ok()) << (imported.ok() ? "" : imported.error().message);
  return imported.ok() ? imported.value() : QxfImport{};
}

// Writes the models, reads every file back with the library reader and returns them by mode.
std::vector<FixtureType> WrittenAndReadBack(const QxfImport& imported, const TempDir& dir) {
  std::set<std::string> taken;
  auto written = WriteQxfModels(imported, dir.path(), std::nullopt, taken);
  EXPECT_TRUE(written.ok());
  std::vector<FixtureType> models;
  if (!written.ok()) return models;
  for (const QxfWrittenModel& file : written.value()) {
    auto read = LoadFixtureLibrary(file.path);
    EXPECT_TRUE(read.ok()) << file.path;
    if (read.ok()) models.push_back(read.value());
  }
  return models;
}

const QxfNote* FindNote(const QxfImportedMode& mode, QxfNoteKind kind) {
  for (const QxfNote& note : mode.notes) {
    if (note.kind == kind) return &note;
  }
  return nullptr;
}

// An RGB par, once in each form: the same model must come out.
const std::string kParPresets =
    Definition("Color Changer",
               PresetChannel("Dimmer", "IntensityMasterDimmer") + PresetChannel("Red", "IntensityRed") +
                   PresetChannel("Green", "IntensityGreen") + PresetChannel("Blue", "IntensityBlue") +
                   PresetChannel("Strobe", "ShutterStrobeSlowFast"),
               Mode("5 Channel", {"Dimmer", "Red", "Green", "Blue", "Strobe"}) +
                   Mode("3 Channel", {"Red", "Green", "Blue"}));
const std::string kParGroups =
    Definition("Color Changer",
               GroupChannel("Dimmer", "Intensity") + GroupChannel("Red", "Intensity", 0, "Red") +
                   GroupChannel("Green", "Intensity", 0, "Green") +
                   GroupChannel("Blue", "Intensity", 0, "Blue") + GroupChannel("Strobe", "Shutter"),
               Mode("5 Channel", {"Dimmer", "Red", "Green", "Blue", "Strobe"}) +
                   Mode("3 Channel", {"Red", "Green", "Blue"}));

}  // namespace

TEST(QxfImport, RgbParInBothFormsBecomesOneModelPerModeReadBackByTheLibraryReader) {
  for (const std::string& text : {kParPresets, kParGroups}) {
    TempDir dir;
    const QxfImport imported = MustImport(text);
    ASSERT_EQ(imported.modes.size(), 2u);
    EXPECT_TRUE(imported.modes[0].notes.empty());
    const std::vector<FixtureType> models = WrittenAndReadBack(imported, dir);
    ASSERT_EQ(models.size(), 2u);

    FixtureType expected = StartFixtureRecord();
    expected.kind = FixtureKind::EffectLight;
    expected.channelCount = 5;
    expected.rgbEnabled = 1;
    expected.redChannel = 2;
    expected.greenChannel = 3;
    expected.blueChannel = 4;
    expected.manufacturer = "Acme";
    expected.name = "Par 7 (5 Channel)";
    expected.iconName = "color-changer";
    const ChannelIcon icons[] = {ChannelIcon::Dimmer, ChannelIcon::Red, ChannelIcon::Green, ChannelIcon::Blue,
                                 ChannelIcon::Strobe};
    const char* names[] = {"Dimmer", "Red", "Green", "Blue", "Strobe"};
    for (std::size_t i = 0; i < 5; ++i) {
      expected.channelIcons[i] = icons[i];
      expected.channelDescriptions[i] = names[i];
    }
    EXPECT_EQ(models[0], expected);

    EXPECT_EQ(models[1].name, "Par 7 (3 Channel)");
    EXPECT_EQ(models[1].channelCount, 3);
    EXPECT_EQ(models[1].rgbEnabled, 1);
    EXPECT_EQ((std::vector<int>{models[1].redChannel, models[1].greenChannel, models[1].blueChannel}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::exists(dir / "Acme - Par 7 (5 Channel).trt"));
  }
}

TEST(QxfImport, MovingHeadSetsXYWithFineChannelsAndNumbersItsWheels) {
  const std::string text = Definition(
      "Moving Head",
      PresetChannel("Pan", "PositionPan") + GroupChannel("Pan fine", "Pan", 1) +
          PresetChannel("Tilt", "PositionTilt") + PresetChannel("Tilt fine", "PositionTiltFine") +
          GroupChannel("Colour wheel", "Colour") + PresetChannel("Colour wheel fine", "ColorWheelFine") +
          GroupChannel("Colour wheel 2", "Colour") + GroupChannel("Gobo wheel", "Gobo") +
          GroupChannel("Rotating gobos", "Gobo") + GroupChannel("Gobo rotation", "Gobo") +
          GroupChannel("Prism", "Prism") + GroupChannel("Prism rotation", "Prism") +
          GroupChannel("Iris", "Shutter") + GroupChannel("Focus", "Beam") + GroupChannel("Zoom", "Beam") +
          GroupChannel("CTO", "Colour") + PresetChannel("P/T speed", "SpeedPanTiltFastSlow") +
          GroupChannel("Reset", "Maintenance") + PresetChannel("Amber", "IntensityAmber") +
          PresetChannel("White", "IntensityWhite"),
      Mode("Extended", {"Pan",
                        "Pan fine",
                        "Tilt",
                        "Tilt fine",
                        "Colour wheel",
                        "Colour wheel fine",
                        "Colour wheel 2",
                        "Gobo wheel",
                        "Rotating gobos",
                        "Gobo rotation",
                        "Prism",
                        "Prism rotation",
                        "Iris",
                        "Focus",
                        "Zoom",
                        "CTO",
                        "P/T speed",
                        "Reset",
                        "Amber",
                        "White"}));
  TempDir dir;
  const QxfImport imported = MustImport(text);
  ASSERT_EQ(imported.modes.size(), 1u);
  EXPECT_TRUE(imported.modes[0].notes.empty());
  const std::vector<FixtureType> models = WrittenAndReadBack(imported, dir);
  ASSERT_EQ(models.size(), 1u);
  const FixtureType& model = models[0];
  EXPECT_EQ(model.kind, FixtureKind::MovingHead);
  EXPECT_EQ(model.iconName, "moving-head");
  EXPECT_EQ(model.rgbEnabled, 0);
  EXPECT_EQ((std::vector<int>{model.xChannel, model.xFineChannel, model.yChannel, model.yFineChannel}),
            (std::vector<int>{1, 2, 3, 4}));
  const std::vector<ChannelIcon> icons = {ChannelIcon::XAxis,         ChannelIcon::XFine,
                                          ChannelIcon::YAxis,         ChannelIcon::YFine,
                                          ChannelIcon::ColourWheel1,  ChannelIcon::ColourWheel1,
                                          ChannelIcon::ColourWheel2,  ChannelIcon::GoboWheel1,
                                          ChannelIcon::GoboRotation1, ChannelIcon::GoboRotation2,
                                          ChannelIcon::Prism,         ChannelIcon::PrismRotation,
                                          ChannelIcon::Iris,          ChannelIcon::Focus,
                                          ChannelIcon::Fader,         ChannelIcon::ColourTemperature,
                                          ChannelIcon::Speed,         ChannelIcon::Fader,
                                          ChannelIcon::ColourMixing,  ChannelIcon::White};
  ASSERT_EQ(model.channelCount, icons.size());
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(model.channelIcons[i], icons[i]) << "channel " << i + 1 << " " << model.channelDescriptions[i];
  }
  EXPECT_EQ(model.channelDescriptions[16], "P/T speed");
  EXPECT_EQ(model.channelDescriptions[20], "CH21");  // slots past the count keep their start values
}

TEST(QxfImport, KindAndIconNameFollowTheType) {
  const struct {
    const char* type;
    FixtureKind kind;
    const char* iconName;
  } cases[] = {{"Moving Head", FixtureKind::MovingHead, "moving-head"},
               {"Scanner", FixtureKind::MovingHead, "scanner"},
               {"Smoke", FixtureKind::SmokeMachine, "smoke"},
               {"Hazer", FixtureKind::SmokeMachine, "hazer"},
               {"Dimmer", FixtureKind::DimmerPack, "dimmer"},
               {"LED Bar (Pixels)", FixtureKind::EffectLight, "led-bar-pixels"},
               {"Flower", FixtureKind::EffectLight, "flower"}};
  for (const auto& c : cases) {
    const QxfImport imported =
        MustImport(Definition(c.type, GroupChannel("Output", "Intensity"), Mode("1 Channel", {"Output"})));
    ASSERT_EQ(imported.modes.size(), 1u) << c.type;
    ASSERT_TRUE(imported.modes[0].model) << c.type;
    EXPECT_EQ(imported.modes[0].model->kind, c.kind) << c.type;
    EXPECT_EQ(imported.modes[0].model->iconName, c.iconName) << c.type;
    // A smoke machine's output is its smoke, anything else's a dimmer.
    EXPECT_EQ(imported.modes[0].model->channelIcons[0],
              c.kind == FixtureKind::SmokeMachine ? ChannelIcon::Smoke : ChannelIcon::Dimmer)
        << c.type;
  }
}

TEST(QxfImport, ModeOfMoreThanFortyChannelsIsLeftOutWithItsReason) {
  std::string channels;
  std::vector<std::string> names;
  for (int i = 1; i <= 48; ++i) {
    names.push_back("Dim " + std::to_string(i));
    channels += PresetChannel(names.back(), "IntensityDimmer");
  }
  const std::vector<std::string> forty(names.begin(), names.begin() + 40);
  const QxfImport imported =
      MustImport(Definition("Dimmer", channels, Mode("48 Channel", names) + Mode("40 Channel", forty)));
  ASSERT_EQ(imported.modes.size(), 2u);
  EXPECT_FALSE(imported.modes[0].model);
  EXPECT_EQ(imported.modes[0].skipped, QxfSkipReason::TooManyChannels);
  EXPECT_EQ(imported.modes[0].channelCount, 48);
  EXPECT_EQ(DescribeQxfSkip(QxfSkipReason::TooManyChannels, 48),
            "left out: 48 channels, a model holds at most 40");
  ASSERT_TRUE(imported.modes[1].model);
  EXPECT_EQ(imported.modes[1].model->channelCount, 40);

  TempDir dir;
  const std::vector<FixtureType> models = WrittenAndReadBack(imported, dir);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].name, "Par 7 (40 Channel)");
  EXPECT_EQ(models[0].channelDescriptions[39], "Dim 40");
}

TEST(QxfImport, PixelBarKeepsEveryColourIconButOnlyTheFirstGroupDrivesRgb) {
  std::string channels;
  std::vector<std::string> names;
  for (int head = 1; head <= 3; ++head) {
    for (const char* colour : {"Red", "Green", "Blue"}) {
      names.push_back(std::string(colour) + " " + std::to_string(head));
      channels += PresetChannel(names.back(), std::string("Intensity") + colour);
    }
  }
  channels += PresetChannel("Red fine", "IntensityRedFine");
  names.push_back("Red fine");
  const QxfImport imported = MustImport(Definition("LED Bar (Pixels)", channels, Mode("10 Channel", names)));
  const QxfImportedMode& mode = imported.modes.at(0);
  ASSERT_TRUE(mode.model);
  EXPECT_EQ(mode.model->rgbEnabled, 1);
  EXPECT_EQ((std::vector<int>{mode.model->redChannel, mode.model->greenChannel, mode.model->blueChannel}),
            (std::vector<int>{1, 2, 3}));
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(mode.model->channelIcons[i], static_cast<ChannelIcon>(1 + i % 3)) << i;
  }
  EXPECT_EQ(mode.model->channelIcons[9], ChannelIcon::Red);
  const QxfNote* extra = FindNote(mode, QxfNoteKind::ExtraColourChannels);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->channels, (std::vector<int>{4, 5, 6, 7, 8, 9}));
  const QxfNote* fine = FindNote(mode, QxfNoteKind::ColourFineChannels);
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->channels, std::vector<int>{10});
  EXPECT_NE(DescribeQxfNote(*extra).find("4, 5, 6, 7, 8, 9"), std::string::npos);
}

TEST(QxfImport, UnknownGroupsAndPartialColourAreReportedAndBecomePlainFaders) {
  const QxfImport imported = MustImport(
      Definition("Effect",
                 GroupChannel("Laser", "Lasers") + PresetChannel("Future", "SomeNewPreset") +
                     PresetChannel("Red", "IntensityRed") + PresetChannel("Green", "IntensityGreen"),
                 Mode("4 Channel", {"Laser", "Future", "Red", "Green"})));
  const QxfImportedMode& mode = imported.modes.at(0);
  ASSERT_TRUE(mode.model);
  EXPECT_EQ(mode.model->channelIcons[0], ChannelIcon::Fader);
  EXPECT_EQ(mode.model->channelIcons[1], ChannelIcon::Fader);
  EXPECT_EQ(mode.model->channelIcons[2], ChannelIcon::Red);
  const QxfNote* unknown = FindNote(mode, QxfNoteKind::UnknownGroups);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->channels, (std::vector<int>{1, 2}));
  EXPECT_EQ(unknown->detail, "Lasers, SomeNewPreset");
  // Red and green without blue: the icons stay, the RGB control stays off.
  EXPECT_EQ(mode.model->rgbEnabled, 0);
  const QxfNote* noRgb = FindNote(mode, QxfNoteKind::NoRgbControl);
  ASSERT_NE(noRgb, nullptr);
  EXPECT_EQ(noRgb->channels, (std::vector<int>{3, 4}));
  EXPECT_EQ(noRgb->detail, "blue");
}

TEST(QxfImport, MalformedAndHostileDefinitionsAreRefusedWithTheirReason) {
  const std::string good = Mode("1", {"Dim"});
  const std::string dim = PresetChannel("Dim", "IntensityDimmer");
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not XML", "<FixtureDefinition><Model>", "not XML"},
      {"another root", "<Workspace/>", "not a fixture definition"},
      {"no model", "<FixtureDefinition><Manufacturer>A</Manufacturer>" + dim + good + "</FixtureDefinition>",
       "no <Model>"},
      {"no modes", Definition("Dimmer", dim, ""), "no <Mode>"},
      {"undefined channel", Definition("Dimmer", dim, Mode("1", {"Ghost"})), "'Ghost', which is not defined"},
      {"bad byte", Definition("Dimmer", GroupChannel("Dim", "Pan", 7), good), "byte 7"},
      {"entities",
       "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
       "<FixtureDefinition><Model>&b;</Model></FixtureDefinition>",
       "declares entities"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<FixtureDefinition><Model>&x;</Model></FixtureDefinition>",
       "declares entities"},
      {"long name", Definition("Dimmer", dim, good, std::string(2000, 'M')), "Model is longer than"},
      {"too large", std::string(kMaxQxfBytes + 1, ' '), "larger than"},
      {"too many nodes", std::string(kMaxQxfNodes + 1, '<'), "XML nodes"},
  };
  for (const auto& c : cases) {
    auto imported = ImportQxf(Bytes(c.text));
    ASSERT_FALSE(imported.ok()) << c.what;
    EXPECT_NE(imported.error().message.find(c.reason), std::string::npos)
        << c.what << ": " << imported.error().message;
  }
  // Nesting is bounded while the tree is walked (pugixml parses it without recursion).
  std::string nested = "<FixtureDefinition>";
  for (std::size_t i = 0; i < kMaxQxfDepth + 2; ++i) nested += "<x>";
  for (std::size_t i = 0; i < kMaxQxfDepth + 2; ++i) nested += "</x>";
  auto deepImport = ImportQxf(Bytes(nested + "</FixtureDefinition>"));
  ASSERT_FALSE(deepImport.ok());
  EXPECT_NE(deepImport.error().message.find("nested deeper"), std::string::npos)
      << deepImport.error().message;
}

TEST(QxfImport, ChannelNamedTwiceTakesItsFirstDefinition) {
  const QxfImport imported = MustImport(
      Definition("Color Changer",
                 PresetChannel("Mode", "ShutterStrobeSlowFast") + PresetChannel("Mode", "IntensityDimmer"),
                 Mode("1", {"Mode"})));
  ASSERT_TRUE(imported.modes.at(0).model);
  EXPECT_EQ(imported.modes[0].model->channelIcons[0], ChannelIcon::Strobe);
}

TEST(QxfImport, RefusedFileWritesNothingAndModeFilterWritesOneModel) {
  TempDir dir;
  const std::filesystem::path bad = dir / "bad.qxf";
  { std::ofstream(bad) << "<FixtureDefinition><Manufacturer>"; }
  EXPECT_FALSE(ImportQxfFile(bad).ok());
  EXPECT_FALSE(ImportQxfFile(dir / "missing.qxf").ok());

  const std::filesystem::path good = dir / "par.qxf";
  { std::ofstream(good) << kParPresets; }
  auto imported = ImportQxfFile(good);
  ASSERT_TRUE(imported.ok());
  const std::filesystem::path out = dir / "out";
  std::filesystem::create_directory(out);
  std::set<std::string> taken;
  auto written = WriteQxfModels(imported.value(), out, std::string("3 Channel"), taken);
  ASSERT_TRUE(written.ok());
  ASSERT_EQ(written.value().size(), 1u);
  EXPECT_EQ(written.value()[0].path, out / "Acme - Par 7 (3 Channel).trt");
  // The same definition again in one run does not replace the first file.
  auto again = WriteQxfModels(imported.value(), out, std::string("3 Channel"), taken);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().at(0).path, out / "Acme - Par 7 (3 Channel) 2.trt");
  EXPECT_EQ(FindQxfFiles(dir.path()), (std::vector<std::filesystem::path>{bad, good}));
}

TEST(QxfImport, BrokenUtf8BecomesReplacementMarksThatReachTheFileUnchanged) {
  const QxfImport imported = MustImport(
      Definition("Dimmer", PresetChannel("Dim\xC3", "IntensityDimmer"), Mode("m", {"Dim\xC3"}), "Par\xFF"));
  ASSERT_TRUE(imported.modes.at(0).model);
  EXPECT_EQ(imported.modes[0].model->name, "Par\uFFFD (m)");
  EXPECT_EQ(imported.modes[0].model->channelDescriptions[0], "Dim\uFFFD");
  TempDir dir;
  const std::vector<FixtureType> models = WrittenAndReadBack(imported, dir);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0], *imported.modes[0].model);
}

TEST(QxfImport, HandMadeDefinitionNamingAnUndefinedChannelGetsAPlainFader) {
  QxfDefinition definition{"Acme", "Bar", "Effect", {}, {QxfMode{"m", {"Ghost"}}}};
  const QxfImport imported = ImportQxfDefinition(definition);
  ASSERT_TRUE(imported.modes.at(0).model);
  EXPECT_EQ(imported.modes[0].model->channelIcons[0], ChannelIcon::Fader);
  EXPECT_EQ(imported.modes[0].model->channelDescriptions[0], "Ghost");
  ASSERT_EQ(imported.modes[0].notes.size(), 1u);
  EXPECT_EQ(imported.modes[0].notes[0].kind, QxfNoteKind::UnknownGroups);
}

TEST(QxfImport, FileTitlesAreSafe) {
  const struct {
    const char* manufacturer;
    const char* model;
    const char* mode;
    const char* title;
  } cases[] = {{"Acme", "Par 7", "5ch", "Acme - Par 7 (5ch)"},
               {"A/B", "x\\y:z*?", "\"<m>|", "A_B - x_y_z__ (__m__)"},
               {"..", "../../etc/passwd", "m", "- .._.._etc_passwd (m)"},
               {"Acme", "Spot", "mode. ", "Acme - Spot (mode. )"}};
  for (const auto& c : cases) EXPECT_EQ(QxfModelFileTitle(c.manufacturer, c.model, c.mode), c.title);
  const std::string title = QxfModelFileTitle(std::string(300, 'x'), "灯具", "m");
  EXPECT_LE(title.size(), 200u);
  // A long title with multi-byte characters is never cut inside a character.
  EXPECT_EQ(QxfModelFileTitle(std::string(194, 'x'), "灯具", "m"), std::string(194, 'x') + " - 灯");
  EXPECT_EQ(QxfModelFileTitle(std::string(195, 'x'), "灯具", "m"), std::string(195, 'x') + " -");
}
