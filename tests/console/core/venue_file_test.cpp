#include "console/core/venue_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/archive_string.h"
#include "tests/console/core/fixture_rig.h"

namespace tavir {
namespace {

using testing::FixtureRig;
using testing::TestModel;

struct VenueRig : FixtureRig {
  ProfileFile settings{folder / "Setting.ini"};
  VenueFiles venue{patch, port, settings, folder.path()};

  std::string Remembered() const { return settings.ReadString("SETUP", "LOACTIONFILE", ""); }

  // Three fixtures: two spots in universe 1 and a par in universe 2.
  void PatchThree() {
    AddModel("Spot8", TestModel(8, "S"));
    AddModel("Par", TestModel(4, "P", FixtureKind::EffectLight));
    ASSERT_EQ(Add("Spot8", 2, 0, 1), 2);
    ASSERT_EQ(Add("Par", 1, 1, 100), 1);
  }
};

// A venue file of hand-made records: (used, number) pairs, each followed by a valid rest of record.
std::vector<std::uint8_t> VenueBytes(const std::vector<std::pair<std::uint8_t, std::uint32_t>>& records,
                                     std::uint8_t universe = 0) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, "LOACTION-LTR");
  ArchiveString::Write(out, "V1.0");
  out.PutU32(static_cast<std::uint32_t>(records.size()));
  for (const auto& [used, number] : records) {
    out.PutU8(used);
    out.PutU32(number);
    ArchiveString::Write(out, "M" + std::to_string(number));
    out.PutU8(universe);
    out.PutU16(static_cast<std::uint16_t>(number));
    EncodeFixtureBody(out, TestModel(2, "X"));
  }
  return bytes;
}

TEST(VenueFile, SaveAndOpenGiveBackTheSamePatchAndRememberThePath) {
  VenueRig rig;
  rig.PatchThree();
  std::filesystem::create_directories(rig.folder / "TR-Chases");
  rig.port.QueueSaveFile(rig.folder / "TR-Chases" / "hall");
  rig.venue.SaveVenueCommand();
  const std::filesystem::path saved = rig.folder / "TR-Chases" / "hall.ltr";
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(rig.Remembered(), saved.string());
  const FileDialogRequest request = rig.port.FileRequests().at(0);
  EXPECT_EQ(request.title, "保存场地");
  EXPECT_EQ(request.filter, "保存场地(*.ltr)|*.ltr||");
  EXPECT_TRUE(request.askBeforeOverwrite);

  std::vector<PatchedFixture> before;
  for (std::size_t s = 0; s < 3; ++s) before.push_back(rig.patch.slot(s));
  rig.venue.NewVenueCommand();
  EXPECT_EQ(rig.patch.patchedCount(), 0);
  EXPECT_EQ(rig.Remembered(), saved.string()) << "a new venue keeps the remembered path";

  rig.port.QueueOpenFile(saved);
  rig.venue.OpenVenueCommand();
  EXPECT_TRUE(rig.port.Messages().empty());
  ASSERT_EQ(rig.patch.patchedCount(), 3);
  for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(rig.patch.slot(s), before[s]) << s;
  EXPECT_EQ(rig.Label(0, 9), "S1");
  EXPECT_EQ(rig.Label(1, 103), "P4");
}

TEST(VenueFile, TheLtrExtensionIsAddedUnlessItIsExactlyThere) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  const Case cases[] = {{"a", "a.ltr"}, {"b.ltr", "b.ltr"}, {"c.LTR", "c.LTR.ltr"}};
  for (const Case& c : cases) {
    VenueRig rig;
    rig.port.QueueSaveFile(rig.folder / c.chosen);
    rig.venue.SaveVenueCommand();
    EXPECT_TRUE(std::filesystem::exists(rig.folder / c.written)) << c.chosen;
  }
}

TEST(VenueFile, OpeningReplacesThePatchAndALaterRecordWinsItsSlot) {
  VenueRig rig;
  rig.PatchThree();
  testing::WriteBytes(rig.folder / "v.ltr", VenueBytes({{1, 1024}, {1, 5}, {1, 5}}));
  ASSERT_TRUE(rig.venue.ReadVenue(rig.folder / "v.ltr"));
  EXPECT_EQ(rig.patch.patchedCount(), 2);
  EXPECT_EQ(rig.patch.slot(0).used, 0) << "fixtures not in the file disappear";
  EXPECT_EQ(rig.patch.slot(1023).number, 1024);
  EXPECT_EQ(rig.patch.slot(1023).libraryName, "M1024");
  EXPECT_EQ(rig.patch.slot(4).used, 1);
}

TEST(VenueFile, DamagedFilesAreRefusedAndTheCurrentPatchStays) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  std::vector<std::uint8_t> truncated = VenueBytes({{1, 1}, {1, 2}});
  truncated.resize(truncated.size() - 3);
  std::vector<std::uint8_t> hugeCount = VenueBytes({{1, 1}});
  hugeCount.at(43) = 0x7F;  // top byte of the count, after "LOACTION-LTR" (28 bytes) and "V1.0" (12)
  std::vector<std::uint8_t> wrongCaseMagic;
  {
    ByteWriter out(wrongCaseMagic);
    ArchiveString::Write(out, "loaction-ltr");
    ArchiveString::Write(out, "V1.0");
    out.PutU32(0);
  }
  std::vector<std::uint8_t> otherVersion;
  {
    ByteWriter out(otherVersion);
    ArchiveString::Write(out, "LOACTION-LTR");
    ArchiveString::Write(out, "V2.0");
    out.PutU32(0);
  }
  const Case cases[] = {
      {"second record numbered 0", VenueBytes({{1, 1}, {1, 0}}), "场景文件已损坏！"},
      {"record numbered 1025", VenueBytes({{1, 1025}}), "场景文件已损坏！"},
      {"record not in use", VenueBytes({{0, 3}}), "场景文件已损坏！"},
      {"universe 3", VenueBytes({{1, 1}}, 2), "场景文件已损坏！"},
      {"file ending inside a record", truncated, "场景文件已损坏！"},
      {"count far above the records", hugeCount, "场景文件已损坏！"},
      {"magic in other letter case", wrongCaseMagic, "文件格式错误，或文件已损坏！"},
      {"other version", otherVersion, "文件版本不对，或文件已损坏！"},
      {"empty file", {}, "文件格式错误，或文件已损坏！"},
  };
  for (const Case& c : cases) {
    VenueRig rig;
    rig.PatchThree();
    rig.patch.LabelPass();
    const std::filesystem::path path = rig.folder / "bad.ltr";
    testing::WriteBytes(path, c.bytes);
    EXPECT_FALSE(rig.venue.ReadVenue(path)) << c.what;
    ASSERT_EQ(rig.port.Messages(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
    EXPECT_EQ(rig.patch.patchedCount(), 3) << c.what;
    EXPECT_EQ(rig.Label(0, 1), "S1") << c.what;
    EXPECT_EQ(rig.Remembered(), "") << c.what;
  }
}

TEST(VenueFile, AFileAboveTheCapIsDamagedAndNotRead) {
  VenueRig rig;
  rig.PatchThree();
  const std::filesystem::path path = rig.folder / "huge.ltr";
  testing::WriteBytes(path, VenueBytes({{1, 1}}));
  std::filesystem::resize_file(path, kMaxVenueBytes + 1);  // sparse: costs no disk
  EXPECT_FALSE(rig.venue.ReadVenue(path));
  EXPECT_EQ(rig.port.Messages(), std::vector<std::string>{"场景文件已损坏！"});
  EXPECT_EQ(rig.patch.patchedCount(), 3);
  EXPECT_EQ(rig.Remembered(), "");
}

TEST(VenueFile, AMissingFileIsNamedInTheMessage) {
  VenueRig rig;
  const std::filesystem::path path = rig.folder / "gone.ltr";
  EXPECT_FALSE(rig.venue.ReadVenue(path));
  EXPECT_EQ(rig.port.LastMessage().text, path.string() + "文件在磁盘上不存在");
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
}

TEST(VenueFile, ReopeningUsesTheRememberedPathCutTo127Characters) {
  VenueRig rig;
  rig.PatchThree();
  const std::filesystem::path saved = rig.folder / "reopen.ltr";
  ASSERT_TRUE(rig.venue.WriteVenue(saved).ok());
  ASSERT_TRUE(rig.settings.WriteString("SETUP", "LOACTIONFILE", saved.string()).ok());
  rig.venue.NewVenueCommand();
  rig.venue.ReopenLastVenue();
  EXPECT_EQ(rig.patch.patchedCount(), 3);

  // A long path is cut, and nothing is reopened when no file exists under the cut path.
  const std::size_t folderLength = rig.folder.path().string().size();
  std::string name(folderLength < 130 ? 140 - folderLength : 10, 'n');
  const std::filesystem::path longPath = rig.folder / (name + ".ltr");
  ASSERT_TRUE(rig.venue.WriteVenue(longPath).ok());
  ASSERT_TRUE(rig.settings.WriteString("SETUP", "LOACTIONFILE", longPath.string()).ok());
  rig.venue.NewVenueCommand();
  rig.venue.ReopenLastVenue();
  EXPECT_EQ(rig.patch.patchedCount(), 0);
  EXPECT_TRUE(rig.port.Messages().empty());
}

}  // namespace
}  // namespace tavir
