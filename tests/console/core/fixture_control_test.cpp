#include "console/core/fixture_control.h"

#include <gtest/gtest.h>

#include "console/core/fixture_selection.h"
#include "console/core/program_editor.h"
#include "tests/console/core/fake_dmx_device.h"
#include "tests/console/core/fixture_rig.h"

namespace tavir {
namespace {

using testing::TestModel;

// A moving head of 8 channels: X on 1, Y on 3.
FixtureType Head() {
  FixtureType model = TestModel(8, "H");
  model.xChannel = 1;
  model.yChannel = 3;
  return model;
}

// A colour fixture of 4 channels: red 2, green 3, blue 4.
FixtureType Wash() {
  FixtureType model = TestModel(4, "W", FixtureKind::EffectLight);
  model.rgbEnabled = 1;
  model.redChannel = 2;
  model.greenChannel = 3;
  model.blueChannel = 4;
  return model;
}

struct ControlRig : testing::FixtureRig {
  ConsoleModes modes;
  InterfaceStatus status;
  testing::FakeDmxDevice device;
  OutputPump pump{*show, modes, status, device};
  ProgramEditor editor{*show, modes, port};
  FixtureSelection selection{patch};
  FixtureControl control{*show, modes, patch, selection, pump, editor};

  ControlRig() {
    AddModel("Head", Head());
    AddModel("Wash", Wash());
  }
  std::uint8_t Level(int universe, int channel1) {
    return show->outputUniverses()[static_cast<std::size_t>(universe)][static_cast<std::size_t>(channel1 - 1)];
  }
  // Heads at 1, 9 and 17 of universe 1.
  void ThreeHeads() {
    ASSERT_EQ(Add("Head", 3, 0, 1), 3);
    selection.Rebuild();
  }
};

TEST(FixtureSelection, TheTreeListsFixturesUnselectedAndTheButtonsPickThem) {
  ControlRig rig;
  rig.ThreeHeads();
  ASSERT_EQ(rig.Add("Wash", 1, 1, 40), 1);
  rig.selection.Rebuild();
  ASSERT_EQ(rig.selection.count(), 4u);
  EXPECT_EQ(rig.selection.ItemText(0), "1-Head:1U->1~8");
  EXPECT_EQ(rig.selection.ItemText(3), "4-Wash:2U->40~43");
  EXPECT_EQ(rig.selection.entry(3).firstChannel, 39);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(rig.selection.entry(k).selected, 0);

  auto selected = [&] {
    std::string marks;
    for (std::size_t k = 0; k < rig.selection.count(); ++k) marks += rig.selection.entry(k).selected ? '1' : '0';
    return marks;
  };
  rig.selection.SelectOdd();
  EXPECT_EQ(selected(), "1010");
  rig.selection.SelectEven();
  EXPECT_EQ(selected(), "0101");
  rig.selection.SelectAll();
  EXPECT_EQ(selected(), "1111");
  rig.selection.SelectNone();
  EXPECT_EQ(selected(), "0000");

  rig.selection.SelectSameModel(rig.port);
  EXPECT_EQ(rig.port.LastMessage().text, "请先在左边列表里选中一种灯！");
  EXPECT_EQ(rig.port.LastMessage().caption, "");
  rig.selection.SetSelected(3, true);
  rig.control.ClickFixture(1, false, false);
  EXPECT_EQ(rig.selection.currentName(), "Head");
  rig.selection.SelectSameModel(rig.port);
  EXPECT_EQ(selected(), "1111");
}

TEST(FixtureControl, WithNothingSelectedThePadDrivesOnlyTheCurrentMovingHead) {
  ControlRig rig;
  rig.ThreeHeads();
  const FixtureClick click = rig.control.ClickFixture(1, false, false);
  EXPECT_TRUE(click.showXyWindow);
  EXPECT_FALSE(click.showRgbWindow);
  EXPECT_EQ(click.firstChannel, 8);
  rig.control.PadDown(40, 50);
  EXPECT_EQ(rig.control.lastWrites(), 2u);
  EXPECT_EQ(rig.Level(0, 9), 40);
  EXPECT_EQ(rig.Level(0, 11), 50);
  EXPECT_EQ(rig.Level(0, 1), 0);
  EXPECT_EQ(rig.control.XText(), "X轴：40");
}

TEST(FixtureControl, ThreeSelectedHeadsGetOneWriteEachEvenWhenOneIsCurrent) {
  ControlRig rig;
  rig.ThreeHeads();
  rig.control.ClickFixture(2, true, true);
  rig.selection.SelectAll();
  rig.control.PadDown(10, 20);
  rig.control.PadMove(30, 60);
  EXPECT_EQ(rig.control.lastWrites(), 6u);
  for (int start : {1, 9, 17}) {
    EXPECT_EQ(rig.Level(0, start), 30);
    EXPECT_EQ(rig.Level(0, start + 2), 60);
  }
  rig.control.PadUp();
  rig.control.PadMove(99, 99);
  EXPECT_EQ(rig.control.padX(), 30) << "moves after release do not drive";
}

TEST(FixtureControl, LocksKeepTheirAxisOnThePadButNotOnTheButtons) {
  struct Case {
    const char* what;
    void (FixtureControl::*lock)();
    int downX, downY;
    int expectX, expectY;
  };
  const Case cases[] = {
      {"X locked", &FixtureControl::LockX, 200, 180, 10, 180},
      {"Y locked", &FixtureControl::LockY, 200, 180, 200, 20},
  };
  for (const Case& c : cases) {
    ControlRig rig;
    rig.ThreeHeads();
    rig.control.ClickFixture(0, false, false);
    rig.control.PadDown(10, 20);
    rig.control.PadUp();
    (rig.control.*c.lock)();
    rig.control.PadDown(c.downX, c.downY);
    EXPECT_EQ(rig.control.padX(), c.expectX) << c.what;
    EXPECT_EQ(rig.control.padY(), c.expectY) << c.what;
    rig.control.PadUp();
    rig.control.XPlus();
    EXPECT_EQ(rig.control.padX(), c.expectX + 1) << c.what;
    EXPECT_EQ(rig.Level(0, 1), c.expectX + 1) << c.what;
    rig.control.Unlock();
    rig.control.PadDown(5, 6);
    EXPECT_EQ(rig.control.padX(), 5) << c.what;
    EXPECT_EQ(rig.control.padY(), 6) << c.what;
  }
}

TEST(FixtureControl, ButtonsStepClampAndInvert) {
  ControlRig rig;
  rig.ThreeHeads();
  rig.control.ClickFixture(0, false, false);
  rig.control.PadDown(10, 200);
  rig.control.PadUp();
  rig.control.InvertXY();
  EXPECT_EQ(rig.control.padX(), 245);
  EXPECT_EQ(rig.control.padY(), 55);
  EXPECT_EQ(rig.Level(0, 1), 245);
  EXPECT_EQ(rig.Level(0, 3), 55);
  rig.control.InvertX();
  EXPECT_EQ(rig.control.padX(), 10);
  rig.control.InvertY();
  EXPECT_EQ(rig.control.padY(), 200);
  rig.control.PadDown(255, 0);
  rig.control.PadUp();
  rig.control.XPlus();
  rig.control.YMinus();
  EXPECT_EQ(rig.control.padX(), 255);
  EXPECT_EQ(rig.control.padY(), 0);
  rig.control.Centre();
  EXPECT_EQ(rig.Level(0, 1), 127);
  EXPECT_EQ(rig.Level(0, 3), 127);
}

TEST(FixtureControl, WithNoFixturePatchedThePadWritesNothing) {
  ControlRig rig;
  rig.control.PadDown(100, 100);
  EXPECT_EQ(rig.control.lastWrites(), 0u);
  for (int c = 1; c <= 512; ++c) ASSERT_EQ(rig.Level(0, c), 0) << c;
}

TEST(FixtureControl, RgbScrollBarsAndColourChoicesDriveColourFixtures) {
  ControlRig rig;
  ASSERT_EQ(rig.Add("Wash", 2, 1, 100), 2);
  ASSERT_EQ(rig.Add("Head", 1, 0, 1), 1);
  rig.selection.Rebuild();
  rig.selection.SelectAll();
  // A page-down with the thumb at 252 reaches 255: red 0.
  rig.control.ScrollColour(RgbColour::Red, ScrollCode::ThumbTrack, 252);
  EXPECT_EQ(rig.control.rgbLevel(RgbColour::Red), 3);
  rig.control.ScrollColour(RgbColour::Red, ScrollCode::PageDown, 0);
  EXPECT_EQ(rig.control.rgbThumb(RgbColour::Red), 255);
  EXPECT_EQ(rig.control.rgbLevel(RgbColour::Red), 0);
  rig.control.SetRgb(10, 20, 30);
  EXPECT_EQ(rig.control.lastWrites(), 6u) << "the moving head has no colour channels";
  EXPECT_EQ(rig.Level(1, 101), 10);
  EXPECT_EQ(rig.Level(1, 106), 20);
  EXPECT_EQ(rig.Level(1, 107), 30);
  // While DMX comes in the scroll bars do nothing.
  rig.modes.inputMode = true;
  rig.control.ScrollColour(RgbColour::Blue, ScrollCode::ThumbTrack, 0);
  EXPECT_EQ(rig.control.rgbLevel(RgbColour::Blue), 30);

  // Clicking a colour fixture loads its levels without applying them.
  const FixtureClick click = rig.control.ClickFixture(1, false, false);
  EXPECT_TRUE(click.showRgbWindow);
  EXPECT_FALSE(click.showXyWindow);
  EXPECT_EQ(click.universe, 1);
  EXPECT_EQ(rig.control.rgbLevel(RgbColour::Green), 20);
}

TEST(FixtureControl, GroupFollowCopiesTheFaderToTheSameChannelOfSelectedFixtures) {
  ControlRig rig;
  ASSERT_EQ(rig.Add("Head", 1, 0, 17), 1);
  ASSERT_EQ(rig.Add("Head", 1, 1, 33), 1);
  ASSERT_EQ(rig.Add("Wash", 1, 0, 60), 1);
  rig.selection.Rebuild();
  rig.selection.SelectAll();
  rig.control.GroupFollow(20, 99);
  EXPECT_EQ(rig.show->outputUniverses()[0][20], 99);
  EXPECT_EQ(rig.show->outputUniverses()[1][36], 99);
  EXPECT_EQ(rig.control.lastWrites(), 2u) << "offset 4 is beyond the wash's four channels";
  rig.control.GroupFollow(18, 50);  // offset 2 fits all three
  EXPECT_EQ(rig.control.lastWrites(), 3u);
  EXPECT_EQ(rig.show->outputUniverses()[1][34], 50);
  EXPECT_EQ(rig.show->outputUniverses()[0][61], 50);
  rig.control.GroupFollow(5, 50);  // no selected fixture there
  EXPECT_EQ(rig.control.lastWrites(), 0u);
}

TEST(FixtureControl, WritesGoIntoTheSelectedSceneRowWhenFadersEditTheScene) {
  ControlRig rig;
  rig.ThreeHeads();
  rig.editor.InsertScene();
  rig.editor.SetSelection({1, kFirstChannelColumn, 1, kLastChannelColumn});
  rig.modes.fadersEditScene = true;
  rig.control.ClickFixture(0, false, false);
  rig.control.PadDown(77, 88);
  EXPECT_EQ(rig.show->editedList().steps[0].levels[0][0], 77);
  EXPECT_EQ(rig.show->editedList().steps[0].levels[0][2], 88);
}

}  // namespace
}  // namespace tavir
