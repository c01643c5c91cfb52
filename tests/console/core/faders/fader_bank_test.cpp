#include "console/core/faders/fader_bank.h"

#include <gtest/gtest.h>

#include "tests/console/core/support/engine_rig.h"

namespace tavir {
namespace {

class FaderBankTest : public ::testing::Test {
 protected:
  testing::EngineRig rig;
  FaderBank faders{*rig.show, rig.modes, rig.status, rig.pump, rig.editor, rig.engine};

  void SetOutput(int universe, int channel, std::uint8_t level) { rig.show->outputUniverses()[universe][channel] = level; }
};

TEST(NextFaderPosition, StepsPagesAndDragsStayInRange) {
  struct Case {
    int current;
    ScrollCode code;
    int dragged;
    int expected;
  };
  const Case cases[] = {
      {0, ScrollCode::LineUp, 0, 0},       {10, ScrollCode::LineUp, 0, 9},       {255, ScrollCode::LineDown, 0, 255},
      {4, ScrollCode::PageUp, 0, 0},       {5, ScrollCode::PageUp, 0, 0},        {6, ScrollCode::PageUp, 0, 1},
      {251, ScrollCode::PageDown, 0, 255}, {250, ScrollCode::PageDown, 0, 255},  {249, ScrollCode::PageDown, 0, 254},
      {9, ScrollCode::ThumbTrack, 77, 77}, {9, ScrollCode::ThumbPosition, 300, 255}, {9, ScrollCode::Top, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextFaderPosition(c.current, c.code, c.dragged), c.expected)
        << "from " << c.current << " code " << static_cast<int>(c.code);
  }
}

TEST_F(FaderBankTest, DraggingFaderOneToTheTopSendsChannelOneAt255) {
  faders.Refresh();
  faders.MoveFader(0, ScrollCode::ThumbTrack, 0);
  EXPECT_EQ(rig.Output(0, 0), 255);
  EXPECT_EQ(faders.LevelText(0), "255");
  EXPECT_EQ(faders.Position(0), 0);
  EXPECT_EQ(faders.selectedFader(), 1);
  const auto frames = rig.device.FramesOf(0);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().levels[0], 255) << "the move reaches the device";
}

TEST_F(FaderBankTest, FadersActOnTheUniverseOnDisplayAndNotInInputMode) {
  rig.show->currentUniverse = 1;
  faders.MoveFader(3, ScrollCode::ThumbTrack, 55);
  EXPECT_EQ(rig.Output(1, 3), 200);
  EXPECT_EQ(rig.Output(0, 3), 0);
  rig.modes.inputMode = true;
  faders.MoveFader(3, ScrollCode::ThumbTrack, 0);
  EXPECT_EQ(rig.Output(1, 3), 200) << "input mode ignores the faders";
}

TEST_F(FaderBankTest, PageSixteenAndScroller481ShowTheLastChannels) {
  SetOutput(0, 480, 17);
  SetOutput(0, 511, 99);
  faders.SelectPage(15);
  EXPECT_EQ(faders.firstChannel(), 480);
  EXPECT_EQ(faders.ChannelText(0), "481");
  EXPECT_EQ(faders.ChannelText(31), "512");
  EXPECT_EQ(faders.Level(0), 17);
  EXPECT_EQ(faders.Level(31), 99);
  faders.SelectPage(0);
  faders.SetScrollerPosition(481);
  EXPECT_EQ(faders.firstChannel(), 480);
  EXPECT_EQ(faders.ChannelText(31), "512");
  faders.SetScrollerPosition(600);
  EXPECT_EQ(faders.firstChannel(), 480) << "held at the last page";
}

TEST_F(FaderBankTest, ChannelFlashHoldsFullAndRestores) {
  SetOutput(0, 4, 30);
  faders.Refresh();
  faders.FlashDown(4);
  EXPECT_EQ(rig.Output(0, 4), 255);
  EXPECT_EQ(faders.Level(4), 255);
  EXPECT_EQ(faders.selectedFader(), 5);
  faders.FlashUp();
  EXPECT_EQ(rig.Output(0, 4), 30);
  EXPECT_EQ(faders.Level(4), 30);
  faders.FlashUp();
  EXPECT_EQ(rig.Output(0, 4), 30) << "a second release changes nothing";
}

TEST_F(FaderBankTest, FadersStandStillDuringPlaybackUnlessTheyFollow) {
  faders.Refresh();
  rig.engine.SetFadersFollow(false);
  rig.modes.playState = PlayState::Playing;
  SetOutput(0, 0, 88);
  EXPECT_FALSE(faders.Refresh());
  EXPECT_EQ(faders.Level(0), 0);
  rig.engine.SetFadersFollow(true);
  rig.status.windowMinimised = true;
  EXPECT_FALSE(faders.Refresh()) << "a minimised window is not refreshed";
  rig.status.windowMinimised = false;
  EXPECT_TRUE(faders.Refresh());
  EXPECT_EQ(faders.Level(0), 88);
  rig.engine.SetFadersFollow(false);
  rig.modes.playState = PlayState::Stopped;
  SetOutput(0, 0, 5);
  EXPECT_TRUE(faders.Refresh()) << "after Stop the next refresh shows the levels";
  EXPECT_EQ(faders.Level(0), 5);
}

TEST_F(FaderBankTest, FaderMovesWriteTheSelectedSceneWhenAllowed) {
  rig.editor.InsertScene();
  rig.editor.SelectWholeRow(1);
  rig.modes.fadersEditScene = true;
  faders.MoveFader(2, ScrollCode::ThumbTrack, 155);
  EXPECT_EQ(rig.show->editedList().steps[0].levels[0][2], 100);
  rig.modes.fadersEditScene = false;
  faders.MoveFader(2, ScrollCode::ThumbTrack, 0);
  EXPECT_EQ(rig.show->editedList().steps[0].levels[0][2], 100);
}

}  // namespace
}  // namespace tavir
