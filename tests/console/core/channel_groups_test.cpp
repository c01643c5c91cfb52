#include "console/core/channel_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/profile_file.h"
#include "tests/console/core/fake_dmx_device.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

struct GroupRig {
  testing::TempDir folder;
  testing::ScriptedOperator port;
  std::unique_ptr<ShowData> show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  testing::FakeDmxDevice device;
  OutputPump pump{*show, modes, status, device};
  ChannelGroups groups{*show, modes, pump, port, folder.path()};
  int faderRefreshes = 0;

  GroupRig() { groups.SetFadersChangedHook([this] { ++faderRefreshes; }); }

  std::vector<int> Ticked() const {
    std::vector<int> out;
    for (int c = 0; c < 512; ++c) {
      if (groups.ticked(c)) out.push_back(c + 1);
    }
    return out;
  }
  void OpenWithBindingFile() {
    std::filesystem::create_directories(folder / "TR-SubCh");
    ProfileFile ini(folder / "TR-SubCh" / "SubCh.ini");
    ASSERT_TRUE(ini.WriteString("Path", "SubChFile1", "").ok());
    groups.Open();
  }
};

TEST(ChannelGroups, IntervalFromOneStepThreeTicksAndUnticksTheSameChannels) {
  GroupRig rig;
  rig.groups.SetTicked(1, true);  // channel 2 is not in the interval and keeps its tick
  rig.groups.ToggleInterval(3, 1, 512);
  EXPECT_EQ(rig.groups.tickedCount(), 172);
  EXPECT_TRUE(rig.groups.ticked(0));
  EXPECT_TRUE(rig.groups.ticked(510));
  EXPECT_FALSE(rig.groups.ticked(511));
  rig.groups.ToggleInterval(3, 1, 512);
  EXPECT_EQ(rig.Ticked(), std::vector<int>{2});
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST(ChannelGroups, IntervalFieldsOutsideTheirRangesAreRefused) {
  struct Case {
    std::uint32_t step, from, to;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {600, 1, 512, "间隔数超范围！必须在0~256之间！"},
      {0, 1, 512, "间隔数超范围！必须在0~256之间！"},
      {300, 1, 512, nullptr},
      {3, 0, 512, "开始通道必须在1~512之间！"},
      {3, 513, 512, "开始通道必须在1~512之间！"},
      {3, 1, 0, "结束通道必须在1~512之间！"},
      {3, 1, 4000, "结束通道必须在1~512之间！"},
      {3, 10, 10, "开始通道小于结束通道！"},
      {3, 20, 10, "开始通道小于结束通道！"},
  };
  for (const Case& c : cases) {
    GroupRig rig;
    rig.groups.ToggleInterval(c.step, c.from, c.to);
    if (c.message) {
      EXPECT_EQ(rig.port.Messages(), std::vector<std::string>{c.message}) << c.step << " " << c.from << " " << c.to;
      EXPECT_EQ(rig.groups.tickedCount(), 0);
    } else {
      EXPECT_TRUE(rig.port.Messages().empty());
      EXPECT_EQ(rig.Ticked(), (std::vector<int>{1, 301}));
    }
  }
}

TEST(ChannelGroups, ToggleButtonsKeepTheirOwnStates) {
  GroupRig rig;
  rig.groups.ToggleOddEven();
  rig.groups.ToggleOddEven();
  ASSERT_EQ(rig.groups.tickedCount(), 256);
  EXPECT_TRUE(rig.groups.ticked(1));
  EXPECT_FALSE(rig.groups.ticked(0));

  GroupRig grid;
  grid.groups.ToggleColumn(0);
  grid.groups.ToggleRow(0);
  std::vector<int> expected;
  for (int c = 1; c <= 16; ++c) expected.push_back(c);
  for (int c = 17; c <= 497; c += 16) expected.push_back(c);
  EXPECT_EQ(grid.Ticked(), expected);
  grid.groups.ToggleAll();
  EXPECT_EQ(grid.groups.tickedCount(), 512);
  grid.groups.ToggleAll();
  EXPECT_EQ(grid.groups.tickedCount(), 0);
}

TEST(ChannelGroups, TheSliderSetsTickedChannelsOfTheUniverseOnDisplayOnly) {
  GroupRig rig;
  rig.show->currentUniverse = 1;
  rig.show->outputUniverses()[0][4] = 9;
  rig.groups.SetTicked(4, true);
  rig.groups.SetTicked(6, true);
  rig.groups.MoveSlider(ScrollCode::ThumbTrack, 55);
  EXPECT_EQ(rig.groups.level(), 200);
  EXPECT_EQ(rig.groups.LevelText(), "200");
  EXPECT_EQ(rig.show->outputUniverses()[1][4], 200);
  EXPECT_EQ(rig.show->outputUniverses()[1][6], 200);
  EXPECT_EQ(rig.show->outputUniverses()[1][5], 0);
  EXPECT_EQ(rig.show->outputUniverses()[0][4], 9);
  EXPECT_EQ(rig.faderRefreshes, 1);

  rig.groups.MoveSlider(ScrollCode::PageUp, 0);
  EXPECT_EQ(rig.groups.level(), 205);
  // While DMX comes in, only the thumb moves.
  rig.modes.inputMode = true;
  rig.groups.MoveSlider(ScrollCode::LineUp, 0);
  EXPECT_EQ(rig.groups.thumb(), 49);
  EXPECT_EQ(rig.groups.level(), 205);
  EXPECT_EQ(rig.show->outputUniverses()[1][4], 205);
}

TEST(ChannelGroups, AMissingBindingFileIsReportedAndCreatedEmpty) {
  GroupRig rig;
  rig.groups.Open();
  const std::filesystem::path ini = rig.folder / "TR-SubCh" / "SubCh.ini";
  ASSERT_EQ(rig.port.Messages(), std::vector<std::string>{ini.string() + "磁盘上不存在"});
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
  ASSERT_TRUE(std::filesystem::exists(ini));
  EXPECT_EQ(ProfileFile(ini).ReadString("Path", "SubChFile10", "missing"), "");
  EXPECT_EQ(rig.groups.ButtonCaption(9), "集控10");
}

TEST(ChannelGroups, SavedGroupsReloadThroughTheirBindings) {
  GroupRig rig;
  rig.OpenWithBindingFile();
  rig.groups.SetTicked(2, true);
  rig.groups.MoveSlider(ScrollCode::ThumbTrack, 155);
  rig.port.QueueSaveFile(rig.folder / "TR-SubCh" / "front");
  rig.groups.SaveGroupCommand();
  const auto bytes = testing::ReadBytes(rig.folder / "TR-SubCh" / "front.sub");
  ASSERT_EQ(bytes.size(), 513u);
  EXPECT_EQ(bytes[0], 100);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(rig.groups.binding(0), "") << "saving binds nothing";

  rig.groups.ToggleAll();
  rig.groups.ToggleAll();
  rig.groups.MoveSlider(ScrollCode::ThumbTrack, 0);
  rig.port.QueueOpenFile(rig.folder / "TR-SubCh" / "front.sub");
  rig.groups.BindCommand(3);
  EXPECT_EQ(rig.groups.ButtonCaption(3), "front");
  EXPECT_EQ(rig.groups.level(), 100);
  EXPECT_EQ(rig.groups.thumb(), 155);
  EXPECT_EQ(rig.Ticked(), std::vector<int>{3});
  EXPECT_EQ(ProfileFile(rig.folder / "TR-SubCh" / "SubCh.ini").ReadString("Path", "SubChFile4", ""), "front");

  // A fresh window finds the binding again.
  ChannelGroups again(*rig.show, rig.modes, rig.pump, rig.port, rig.folder.path());
  again.Open();
  EXPECT_EQ(again.binding(3), "front");
  again.GroupButton(3);
  EXPECT_EQ(again.level(), 100);
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST(ChannelGroups, UnboundOrMissingGroupFilesAreReported) {
  GroupRig rig;
  rig.OpenWithBindingFile();
  rig.groups.GroupButton(0);
  EXPECT_EQ(rig.port.LastMessage().text, "未绑定集控通道表文件！");
  // Bound to a file outside the group folder: the title is kept, loading finds nothing.
  std::filesystem::create_directories(rig.folder / "elsewhere");
  testing::WriteBytes(rig.folder / "elsewhere" / "side.sub", std::vector<std::uint8_t>(513, 1));
  rig.port.QueueOpenFile(rig.folder / "elsewhere" / "side.sub");
  rig.groups.BindCommand(1);
  EXPECT_EQ(rig.groups.binding(1), "side");
  EXPECT_EQ(rig.port.Messages().size(), 2u);
  EXPECT_EQ(rig.port.LastMessage().text, "未绑定集控通道表文件！");
  EXPECT_EQ(rig.groups.tickedCount(), 0);
}

TEST(ChannelGroups, AShortGroupFileLeavesTheLaterTicks) {
  GroupRig rig;
  rig.OpenWithBindingFile();
  rig.groups.SetTicked(100, true);
  testing::WriteBytes(rig.folder / "TR-SubCh" / "short.sub", {7, 1, 0});
  rig.port.QueueOpenFile(rig.folder / "TR-SubCh" / "short.sub");
  rig.groups.BindCommand(0);
  EXPECT_EQ(rig.Ticked(), (std::vector<int>{1, 101}));
  EXPECT_EQ(rig.show->outputUniverses()[0][100], 7);
}

}  // namespace
}  // namespace tavir
