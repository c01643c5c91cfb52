#include "console/core/fixture_patch.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/console/core/fixture_rig.h"

namespace tavir {
namespace {

using testing::FixtureRig;
using testing::TestModel;

TEST(FixturePatch, ResetLeavesEveryFreeSlotInItsStartState) {
  FixtureRig rig;
  const PatchedFixture& free = rig.patch.slot(1023);
  EXPECT_EQ(free.used, 0);
  EXPECT_EQ(free.number, 0);
  EXPECT_EQ(free.startAddress, 1);
  EXPECT_EQ(free.fixture.channelCount, 1);
  EXPECT_EQ(free.fixture.redChannel, 1);
  EXPECT_EQ(free.fixture.yFineChannel, 1);
  EXPECT_EQ(rig.patch.patchedCount(), 0);
  EXPECT_EQ(rig.patch.nextAddress(0), 1);
  EXPECT_EQ(rig.patch.addCount(), 1);
}

TEST(FixturePatch, AddingNumbersSlotsAndAddressesFromTheNextAddress) {
  FixtureRig rig;
  rig.AddModel("Spot8", TestModel(8, "S"));
  EXPECT_EQ(rig.Add("Spot8", 3, 0, 1), 3);
  EXPECT_EQ(rig.patch.listRow(0), (PatchListRow{"1:1-8", "1-Spot8"}));
  EXPECT_EQ(rig.patch.listRow(1), (PatchListRow{"1:9-16", "2-Spot8"}));
  EXPECT_EQ(rig.patch.listRow(2), (PatchListRow{"1:17-24", "3-Spot8"}));
  EXPECT_EQ(rig.patch.slot(2).number, 3);
  EXPECT_EQ(rig.patch.slot(2).libraryName, "Spot8");
  EXPECT_EQ(rig.patch.slot(2).fixture, TestModel(8, "S"));

  // Reopening the window lists them in its own form and proposes the address after the last one.
  rig.patch.SetStartAddress(300);
  rig.patch.RefillList();
  EXPECT_EQ(rig.patch.listRow(0).address, "1U:1~8");
  EXPECT_EQ(rig.patch.listRow(2).address, "1U:17~24");
  EXPECT_EQ(rig.patch.nextAddress(0), 25);
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST(FixturePatch, AddingStopsWhenTheAddressesRunOut) {
  FixtureRig rig;
  rig.AddModel("Spot8", TestModel(8, "S"));
  EXPECT_EQ(rig.Add("Spot8", 1, 1, 505), 1);
  EXPECT_EQ(rig.patch.slot(0).startAddress, 505);
  EXPECT_EQ(rig.patch.slot(0).universe, 1);
  EXPECT_EQ(rig.patch.nextAddress(1), 513);

  rig.patch.SetAddCount(2);
  EXPECT_EQ(rig.patch.AddFixtures("Spot8"), 0);
  ASSERT_EQ(rig.port.Messages(), std::vector<std::string>{"灯具过多了哦！"});
  EXPECT_EQ(rig.port.LastMessage().caption, "信息提示");
  EXPECT_EQ(rig.patch.patchedCount(), 1);
}

TEST(FixturePatch, AnUnreadableModelAddsNothing) {
  FixtureRig rig;
  rig.AddModel("Spot8", TestModel(8, "S"));
  ASSERT_EQ(rig.Add("Spot8", 1, 0, 1), 1);
  // The model read before must not be patched under another model's name.
  EXPECT_EQ(rig.Add("Missing", 2, 0, 9), 0);
  EXPECT_EQ(rig.patch.patchedCount(), 1);
  EXPECT_EQ(rig.patch.slot(1).used, 0);
  EXPECT_EQ(rig.port.LastMessage().text,
            LibraryFilePath(rig.folder.path(), "Missing").string() + "文件在磁盘上不存在");
}

TEST(FixturePatch, RemovedSlotsAreReusedLowestFirst) {
  FixtureRig rig;
  rig.AddModel("Par", TestModel(4, "P"));
  ASSERT_EQ(rig.Add("Par", 5, 0, 1), 5);
  const std::vector<int> second{1};
  rig.patch.Remove(second);
  EXPECT_EQ(rig.patch.patchedCount(), 4);
  EXPECT_EQ(rig.patch.listRow(1), PatchListRow{});
  rig.patch.SetAddCount(1);
  ASSERT_EQ(rig.patch.AddFixtures("Par") + rig.patch.AddFixtures("Par"), 2);
  EXPECT_EQ(rig.patch.slot(1).number, 2);
  EXPECT_EQ(rig.patch.slot(5).number, 6);
  EXPECT_EQ(rig.patch.patchedCount(), 6);
  for (std::size_t s = 0; s < 6; ++s) EXPECT_EQ(rig.patch.slot(s).used, 1) << s;
}

TEST(FixturePatch, TypedFieldValuesOutsideTheirRangeBecomeOne) {
  FixtureRig rig;
  struct Case {
    int typed;
    int count, start;
  };
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {512, 512, 512}, {513, 1, 1}, {65536 + 7, 7, 7}, {-1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(rig.patch.SetAddCount(c.typed), c.count) << c.typed;
    EXPECT_EQ(rig.patch.SetStartAddress(c.typed), c.start) << c.typed;
  }
  EXPECT_EQ(rig.patch.SetAddUniverse(2), 2);
  EXPECT_EQ(rig.patch.SetAddUniverse(3), 1);
  EXPECT_EQ(rig.patch.StepAddUniverse(true), 2);
  EXPECT_EQ(rig.patch.SetAddCount(512), 512);
  EXPECT_EQ(rig.patch.StepAddCount(true), 512);
  EXPECT_EQ(rig.patch.SetAddCount(1), 1);
  EXPECT_EQ(rig.patch.StepAddCount(false), 1);
}

TEST(FixturePatch, LabelPassLabelsPatchedChannelsAndNumbersTheRest) {
  FixtureRig rig;
  rig.AddModel("Spot8", TestModel(8, "S"));
  ASSERT_EQ(rig.Add("Spot8", 2, 0, 1), 2);
  rig.patch.LabelPass();
  EXPECT_EQ(rig.Label(0, 1), "S1");
  EXPECT_EQ(rig.Label(0, 16), "S8");
  EXPECT_EQ(rig.Label(0, 17), "17");
  EXPECT_EQ(rig.show->channels.channelIconCodes[0][1], 2);
  // Neighbouring fixtures alternate their background marks.
  EXPECT_EQ(rig.show->channels.faderColourMark[0][0], 1);
  EXPECT_EQ(rig.show->channels.faderColourMark[0][8], 2);
  EXPECT_EQ(rig.show->channels.faderColourMark[0][16], 0);

  // Moving the first fixture to 101 labels 101..108 and gives 1..8 back their numbers.
  EXPECT_EQ(rig.patch.ChangeAddress(0, 101), 101);
  EXPECT_EQ(rig.patch.listRow(0).address, "1U:101~108");
  rig.patch.LabelPass();
  EXPECT_EQ(rig.Label(0, 1), "1");
  EXPECT_EQ(rig.Label(0, 8), "8");
  EXPECT_EQ(rig.Label(0, 101), "S1");
  EXPECT_EQ(rig.Label(0, 108), "S8");
  EXPECT_EQ(rig.show->channels.channelIconCodes[0][0], 0);
}

TEST(FixturePatch, LabelPassCutOffs) {
  struct Case {
    const char* what;
    int firstStart;  // the first fixture (12 channels); a second 4-channel fixture follows at 20
    int labelledChannel;
    const char* expected;
  };
  const Case cases[] = {
      {"a fixture at 505 labels up to 512 only", 505, 512, "L8"},
      {"a fixture at 512 ends the pass: later fixtures stay unlabelled", 512, 20, "20"},
      {"a fixture at 511 is labelled and so are later ones", 511, 20, "F1"},
  };
  for (const Case& c : cases) {
    FixtureRig rig;
    rig.AddModel("Long", TestModel(12, "L"));
    rig.AddModel("Four", TestModel(4, "F"));
    ASSERT_EQ(rig.Add("Long", 1, 0, 1), 1);
    ASSERT_EQ(rig.Add("Four", 1, 0, 20), 1);
    rig.patch.ChangeAddress(0, c.firstStart);
    rig.patch.LabelPass();
    EXPECT_EQ(rig.Label(0, c.labelledChannel), c.expected) << c.what;
    EXPECT_EQ(rig.Label(0, 1), "1") << c.what;
  }
}

TEST(FixturePatch, OverlappingFixturesShowTheHigherSlot) {
  FixtureRig rig;
  rig.AddModel("A", TestModel(4, "A"));
  rig.AddModel("B", TestModel(4, "B"));
  ASSERT_EQ(rig.Add("A", 1, 1, 10), 1);
  ASSERT_EQ(rig.Add("B", 1, 1, 10), 1);
  rig.patch.LabelPass();
  EXPECT_EQ(rig.Label(1, 10), "B1");
  EXPECT_EQ(rig.Label(0, 10), "10");
  EXPECT_EQ(rig.patch.patchedCount(), 2);
}

TEST(FixturePatch, ModelsWithMoreThanFortyChannelsAreLabelledOnlyWhereTheyAreDescribed) {
  FixtureRig rig;
  rig.AddModel("Wide", TestModel(200, "W"));
  ASSERT_EQ(rig.Add("Wide", 1, 0, 1), 1);
  rig.patch.LabelPass();
  EXPECT_EQ(rig.Label(0, 40), "W40");
  EXPECT_EQ(rig.Label(0, 41), "41");
  EXPECT_EQ(rig.patch.nextAddress(0), 201);
}

TEST(FixturePatch, RemovingGivesChannelsTheirNumbersBackAndResetEmptiesEverything) {
  FixtureRig rig;
  rig.AddModel("Par", TestModel(4, "P"));
  int resets = 0;
  rig.patch.SetResetHook([&] { ++resets; });
  ASSERT_EQ(rig.Add("Par", 2, 0, 1), 2);
  rig.patch.LabelPass();
  const std::vector<int> first{0};
  rig.patch.Remove(first);
  EXPECT_EQ(rig.Label(0, 1), "1");
  EXPECT_EQ(rig.Label(0, 5), "P1");
  rig.patch.Reset();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(rig.patch.patchedCount(), 0);
  EXPECT_EQ(rig.patch.slot(1).used, 0);
  EXPECT_EQ(rig.show->channels.channelIconCodes[0][4], 0);
}

TEST(FixturePatch, TheLibraryFolderListsModelsAndAnAddNeedsOne) {
  FixtureRig rig;
  EXPECT_TRUE(rig.patch.ListLibraryModels().empty());
  EXPECT_TRUE(std::filesystem::is_directory(rig.folder / "TR-Fixture")) << "made when missing";
  rig.AddModel("Spot8", TestModel(8, "S"));
  testing::WriteText(rig.folder / "TR-Fixture" / "notes.txt", "x");
  EXPECT_EQ(rig.patch.ListLibraryModels(), std::vector<std::string>{"Spot8"});
  EXPECT_TRUE(rig.patch.CanAdd("Spot8"));
  EXPECT_FALSE(rig.patch.CanAdd(""));
  EXPECT_EQ(rig.port.LastMessage().text, "你还没选中灯具，请先选中1种灯具！");
  EXPECT_EQ(rig.port.LastMessage().caption, "");
}

}  // namespace
}  // namespace tavir
