#include "common/fixture_library_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ScriptedOperator;
using testing::TempDir;

// Layout offsets of a file whose magic and version are written marked: magic 3 + 1 + 2 * 7 bytes,
// version 3 + 1 + 2 * 4 bytes, then the 50 bytes of fields 3 to 13.
constexpr std::size_t kFieldsOffset = 18 + 12;
constexpr std::size_t kDescriptionsOffset = kFieldsOffset + 50;

FixtureType SampleFixture() {
  FixtureType f;
  f.kind = FixtureKind::MovingHead;
  f.channelCount = 12;
  f.rgbEnabled = 1;
  f.redChannel = 6;
  f.greenChannel = 7;
  f.blueChannel = 8;
  f.xChannel = 1;
  f.yChannel = 3;
  f.xFineChannel = 2;
  f.yFineChannel = 4;
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i) {
    f.channelIcons[i] = static_cast<ChannelIcon>(i % kChannelIconCount);
    f.channelDescriptions[i] = "CH" + std::to_string(i + 1);
  }
  f.channelDescriptions[5] = "红色";
  f.channelDescriptions[39] = "a\xF0\x9F\x98\x80z";  // a supplementary character survives too
  f.manufacturer = "光源厂";
  f.name = "Spot 250 摇头";
  f.iconName = "spot.bmp";
  return f;
}

// A record that differs from every file the tests read, to see that failures leave it alone.
FixtureType Untouched() {
  FixtureType f;
  f.kind = FixtureKind::DimmerPack;
  f.channelCount = 3;
  f.name = "before";
  f.channelDescriptions.fill("old");
  return f;
}

// A marked string, built by hand (short texts only) so the layout test does not lean on the encoder.
Bytes Marked(std::u16string_view text) {
  Bytes b{0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(text.size())};
  for (char16_t u : text) {
    b.push_back(static_cast<std::uint8_t>(u & 0xFF));
    b.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return b;
}

// An unmarked 8-bit string with a one-byte length.
Bytes Unmarked(std::string_view gbk) {
  Bytes b{static_cast<std::uint8_t>(gbk.size())};
  for (char c : gbk) b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The ten u8 fields and the 40 icons: 50 bytes.
Bytes Fields(std::uint8_t kind, std::uint8_t count) {
  Bytes b{kind, count, 1, 2, 3, 4, 5, 6, 7, 8};
  for (std::uint8_t i = 0; i < kFixtureMaxChannels; ++i) b.push_back(i);
  return b;
}

TEST(FixtureLibraryFile, WritesTheFieldsInFileOrder) {
  FixtureType f;
  f.kind = FixtureKind::EffectLight;
  f.channelCount = 2;
  f.rgbEnabled = 1;
  f.redChannel = 1;
  f.greenChannel = 2;
  f.blueChannel = 3;
  f.xChannel = 4;
  f.yChannel = 5;
  f.xFineChannel = 6;
  f.yFineChannel = 7;
  f.channelIcons[0] = ChannelIcon::Red;
  f.channelIcons[39] = ChannelIcon::ColourMixing;
  f.channelDescriptions[0] = "红色";
  f.channelDescriptions[1] = "CH2";
  f.manufacturer = "M";
  f.name = "灯";
  f.iconName = "i";

  Bytes expected = Marked(u"LIB-TRT");
  Append(expected, Marked(u"V1.0"));
  Append(expected, {1, 2, 1, 1, 2, 3, 4, 5, 6, 7});
  Bytes icons(kFixtureMaxChannels, 0);
  icons[0] = 1;
  icons[39] = 25;
  Append(expected, icons);
  Append(expected, Marked(u"红色"));
  Append(expected, Marked(u"CH2"));
  for (int i = 2; i < 40; ++i) Append(expected, Marked(u""));
  Append(expected, Marked(u"M"));
  Append(expected, Marked(u"灯"));
  Append(expected, Marked(u"i"));

  EXPECT_EQ(EncodeFixtureLibrary(f), expected);
  // The version bytes are exactly the known example.
  const Bytes bytes = EncodeFixtureLibrary(f);
  EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 30),
            (Bytes{0xFF, 0xFE, 0xFF, 0x04, 0x56, 0x00, 0x31, 0x00, 0x2E, 0x00, 0x30, 0x00}));
}

TEST(FixtureLibraryFile, AOneChannelFixtureStillCarriesAllFortySlots) {
  FixtureType f;
  f.channelCount = 1;
  // 18 + 12 header strings, 50 bytes of fields, 40 + 3 empty strings of 4 bytes each.
  EXPECT_EQ(EncodeFixtureLibrary(f).size(), kDescriptionsOffset + 43 * 4);
  Result<FixtureType> back = DecodeFixtureLibrary(EncodeFixtureLibrary(f));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), f);
}

TEST(FixtureLibraryFile, DescriptionLengthFormsAroundTheOneByteLimit) {
  for (std::size_t units : {std::size_t{254}, std::size_t{255}, std::size_t{1000}}) {
    FixtureType f = SampleFixture();
    f.channelDescriptions[0] = std::string(units, 'x');
    const Bytes bytes = EncodeFixtureLibrary(f);
    const Bytes prefix(bytes.begin() + kDescriptionsOffset, bytes.begin() + kDescriptionsOffset + 6);
    if (units < 255) {
      EXPECT_EQ(Bytes(prefix.begin(), prefix.begin() + 4), (Bytes{0xFF, 0xFE, 0xFF, 0xFE})) << units;
    } else {
      EXPECT_EQ(prefix, (Bytes{0xFF, 0xFE, 0xFF, 0xFF, static_cast<std::uint8_t>(units & 0xFF),
                               static_cast<std::uint8_t>(units >> 8)}))
          << units;
    }
    Result<FixtureType> back = DecodeFixtureLibrary(bytes);
    ASSERT_TRUE(back.ok()) << units;
    EXPECT_EQ(back.value(), f) << units;
  }
}

TEST(FixtureLibraryFile, SavesAndReadsBackThroughTheOperatorFunctions) {
  TempDir dir;
  ScriptedOperator op;
  const FixtureType f = SampleFixture();
  const auto path = LibraryFilePath(dir.path(), "Spot 250");
  std::filesystem::create_directory(LibraryFolder(dir.path()));
  ASSERT_TRUE(WriteFixtureLibrary(path, f, op));
  FixtureType record = Untouched();
  ASSERT_TRUE(ReadFixtureLibrary(path, record, op));
  EXPECT_EQ(record, f);
  EXPECT_TRUE(op.Events().empty());
  EXPECT_EQ(path, dir.path() / "TR-Fixture" / "Spot 250.trt");
}

TEST(FixtureLibraryFile, ValuesOutsideTheirRangesAreKeptAsTheyAre) {
  FixtureType f = SampleFixture();
  const std::pair<std::uint8_t, std::uint8_t> kindAndCount[] = {{7, 12}, {0, 0}, {255, 200}};
  for (auto [kind, count] : kindAndCount) {
    f.kind = static_cast<FixtureKind>(kind);
    f.channelCount = count;
    f.redChannel = 99;
    f.channelIcons[3] = static_cast<ChannelIcon>(200);
    Result<FixtureType> back = DecodeFixtureLibrary(EncodeFixtureLibrary(f));
    ASSERT_TRUE(back.ok()) << int(kind);
    EXPECT_EQ(back.value(), f) << int(kind);
    EXPECT_EQ(static_cast<int>(back.value().kind), kind);
  }
}

TEST(FixtureLibraryFile, ReadsUnmarkedStringsFromTheAnsiCodePage) {
  Bytes file = Unmarked("LIB-TRT");
  Append(file, Unmarked("V1.0"));
  Append(file, Fields(2, 4));
  Append(file, Unmarked("\xBA\xEC\xC9\xAB"));  // 红色
  Append(file, Marked(u"绿色"));               // marked and unmarked may be mixed
  for (int i = 2; i < 40; ++i) Append(file, Unmarked("CH"));
  Append(file, Unmarked("\xB3\xA7\xBC\xD2"));       // 厂家
  Append(file, {0xFF, 0x03, 0x00, 'a', 'b', 'c'});  // a long length form, unmarked
  Append(file, Unmarked(""));

  Result<FixtureType> read = DecodeFixtureLibrary(file);
  ASSERT_TRUE(read.ok()) << read.error().message;
  const FixtureType& f = read.value();
  EXPECT_EQ(f.kind, FixtureKind::SmokeMachine);
  EXPECT_EQ(f.channelCount, 4);
  EXPECT_EQ(f.yFineChannel, 8);
  EXPECT_EQ(f.channelIcons[39], static_cast<ChannelIcon>(39));
  EXPECT_EQ(f.channelDescriptions[0], "红色");
  EXPECT_EQ(f.channelDescriptions[1], "绿色");
  EXPECT_EQ(f.channelDescriptions[39], "CH");
  EXPECT_EQ(f.manufacturer, "厂家");
  EXPECT_EQ(f.name, "abc");
  EXPECT_EQ(f.iconName, "");
}

// Builds a file whose magic and version are the given strings, the rest valid.
Bytes FileWithHeader(const Bytes& magic, const Bytes& version) {
  Bytes file = magic;
  Append(file, version);
  const Bytes rest = EncodeFixtureLibrary(SampleFixture());
  file.insert(file.end(), rest.begin() + kFieldsOffset, rest.end());
  return file;
}

TEST(FixtureLibraryFile, RefusesAWrongMagicOrVersionWithItsMessage) {
  const std::string format(kFixtureBadFormatText);
  const std::string version(kFixtureBadVersionText);
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      {"magic in other letter case", FileWithHeader(Marked(u"lib-trt"), Marked(u"V1.0")), format},
      {"magic with a trailing space", FileWithHeader(Marked(u"LIB-TRT "), Marked(u"V1.0")), format},
      {"magic cut short", FileWithHeader(Marked(u"LIB-TR"), Marked(u"V1.0")), format},
      {"another file type", FileWithHeader(Marked(u"TAVIR-10"), Marked(u"V1.0")), format},
      {"empty file", {}, format},
      {"not a string at all", {0x20, 0x00}, format},
      {"version V1.1", FileWithHeader(Marked(u"LIB-TRT"), Marked(u"V1.1")), version},
      {"version in lower case", FileWithHeader(Marked(u"LIB-TRT"), Marked(u"v1.0")), version},
      {"empty version", FileWithHeader(Marked(u"LIB-TRT"), Marked(u"")), version},
      {"version with a NUL", FileWithHeader(Marked(u"LIB-TRT"), Marked(std::u16string_view(u"V1.0\0", 5))),
       version},
      {"file ends after the magic", Marked(u"LIB-TRT"), format},
  };
  TempDir dir;
  for (const Case& c : cases) {
    testing::WriteBytes(dir / "x.trt", c.file);
    ScriptedOperator op;
    FixtureType record = Untouched();
    EXPECT_FALSE(ReadFixtureLibrary(dir / "x.trt", record, op)) << c.what;
    ASSERT_EQ(op.Events().size(), 1u) << c.what;
    EXPECT_EQ(op.LastMessage().text, c.message) << c.what;
    EXPECT_EQ(op.LastMessage().caption, "信息提示") << c.what;
    EXPECT_EQ(record, Untouched()) << c.what;
  }
}

TEST(FixtureLibraryFile, AMissingFileNamesThePath) {
  TempDir dir;
  ScriptedOperator op;
  FixtureType record = Untouched();
  const auto path = dir / "灯.trt";
  EXPECT_FALSE(ReadFixtureLibrary(path, record, op));
  ASSERT_EQ(op.Messages().size(), 1u);
  EXPECT_EQ(op.LastMessage().text, path.string() + "文件在磁盘上不存在");
  EXPECT_EQ(op.LastMessage().caption, "信息提示");
  EXPECT_EQ(record, Untouched());
}

TEST(FixtureLibraryFile, AFileEndingAnywhereInsideTheFieldsIsDamagedAndChangesNothing) {
  const Bytes full = EncodeFixtureLibrary(SampleFixture());
  ASSERT_TRUE(DecodeFixtureLibrary(full).ok());
  for (std::size_t size = kFieldsOffset; size < full.size(); ++size) {
    Result<FixtureType> read = DecodeFixtureLibrary(std::span(full).first(size));
    ASSERT_FALSE(read.ok()) << size;
    EXPECT_EQ(read.error().message, kFixtureBadFormatText) << size;
  }
  // And through the operator function, cut inside the last description.
  TempDir dir;
  testing::WriteBytes(dir / "cut.trt", Bytes(full.begin(), full.end() - 40));
  ScriptedOperator op;
  FixtureType record = Untouched();
  EXPECT_FALSE(ReadFixtureLibrary(dir / "cut.trt", record, op));
  EXPECT_EQ(op.Messages(), (std::vector<std::string>{"文件格式错误，或文件已损坏！"}));
  EXPECT_EQ(record, Untouched());
}

TEST(FixtureLibraryFile, ALengthRunningPastTheEndIsDamagedNotAnAllocation) {
  const Bytes lengths[] = {
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},                         // u32, 2G units
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // u64, all ones
       0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
       0x00},  // unmarked u64
  };
  for (const Bytes& length : lengths) {
    Bytes file = Marked(u"LIB-TRT");
    Append(file, Marked(u"V1.0"));
    Append(file, Fields(0, 1));
    Append(file, length);
    Append(file, Bytes(100, 0x41));
    Result<FixtureType> read = DecodeFixtureLibrary(file);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, kFixtureBadFormatText);
  }
}

TEST(FixtureLibraryFile, BytesAfterTheLastFieldAreIgnored) {
  Bytes file = EncodeFixtureLibrary(SampleFixture());
  Append(file, {0x00, 0xFF, 0x13});
  Result<FixtureType> read = DecodeFixtureLibrary(file);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), SampleFixture());
}

TEST(FixtureLibraryFile, UnreadableAndOversizedFilesAreReported) {
  TempDir dir;
  {
    // A folder where the file should be exists but cannot be read as a file.
    std::filesystem::create_directory(dir / "folder.trt");
    ScriptedOperator op;
    FixtureType record = Untouched();
    EXPECT_FALSE(ReadFixtureLibrary(dir / "folder.trt", record, op));
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_TRUE(op.LastMessage().text.starts_with("无法读取文件：")) << op.LastMessage().text;
    EXPECT_NE(op.LastMessage().text.find("folder.trt"), std::string::npos);
    EXPECT_EQ(record, Untouched());
  }
  {
    // A valid start followed by far more than any library file holds; sparse, so it costs no disk.
    const auto path = dir / "huge.trt";
    testing::WriteBytes(path, EncodeFixtureLibrary(SampleFixture()));
    std::filesystem::resize_file(path, kMaxFixtureLibraryBytes + 1);
    ScriptedOperator op;
    FixtureType record = Untouched();
    EXPECT_FALSE(ReadFixtureLibrary(path, record, op));
    EXPECT_EQ(op.Messages(), (std::vector<std::string>{"文件格式错误，或文件已损坏！"}));
    EXPECT_EQ(record, Untouched());
  }
}

TEST(FixtureLibraryFile, AFailedSaveIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  {
    ScriptedOperator op;
    EXPECT_FALSE(WriteFixtureLibrary(dir / "no-such-folder" / "x.trt", SampleFixture(), op));
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_TRUE(op.LastMessage().text.starts_with("无法保存文件：")) << op.LastMessage().text;
    EXPECT_EQ(op.LastMessage().caption, "信息提示");
  }
  {
    // A file size limit makes the write fail half-way whoever runs the test, root included.
    const auto path = dir / "old.trt";
    const Bytes old = EncodeFixtureLibrary(Untouched());
    testing::WriteBytes(path, old);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptedOperator op;
    const bool written = WriteFixtureLibrary(path, SampleFixture(), op);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_TRUE(op.LastMessage().text.starts_with("无法保存文件：")) << op.LastMessage().text;
    EXPECT_EQ(testing::ReadBytes(path), old);
    int entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file left behind";
  }
}

TEST(FixtureType, NamesOfKindsAndIcons) {
  EXPECT_EQ(FixtureKindName(FixtureKind::MovingHead), "摇头/扫描灯");
  EXPECT_EQ(FixtureKindName(FixtureKind::DimmerPack), "硅箱");
  EXPECT_EQ(FixtureKindName(static_cast<FixtureKind>(7)), "");
  EXPECT_EQ(ChannelIconName(ChannelIcon::Fader), "推杆");
  EXPECT_EQ(ChannelIconName(ChannelIcon::XAxis), "X轴");
  EXPECT_EQ(ChannelIconName(ChannelIcon::YFine), "Y轴微调");
  EXPECT_EQ(ChannelIconName(ChannelIcon::ColourMixing), "混色");
  EXPECT_EQ(ChannelIconName(static_cast<ChannelIcon>(kChannelIconCount)), "");
}

}  // namespace
}  // namespace tavir
