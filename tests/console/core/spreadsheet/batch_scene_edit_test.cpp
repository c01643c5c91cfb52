// The batch edit's logic: opening values, the corrections, the edit and its commit.

#include "console/core/spreadsheet/batch_scene_edit.h"

#include <gtest/gtest.h>

#include "tests/console/core/support/program_bytes.h"
#include "tests/support/scripted_operator.h"

namespace tavir {
namespace {

class BatchSceneEditTest : public ::testing::Test {
 protected:
  void LoadScenes(int count) {
    std::vector<SceneStep> steps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
      steps[i].levels[0].fill(7);
      steps[i].levels[1].fill(8);
    }
    editor.LoadProgram(steps);
  }
  const SceneStep& Step(int index) { return show.editedList().steps[static_cast<std::size_t>(index)]; }

  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor{show, modes, port};
  BatchSceneEdit edit{editor, modes, port};
};

TEST_F(BatchSceneEditTest, ChannelTenTo255OverScenesThreeToFiveWritesColumn13AndCommitsSteps2To4) {
  LoadScenes(6);
  edit.Apply({10, 255, 3, 5});
  for (int row = 1; row <= 6; ++row) {
    EXPECT_EQ(editor.CellText(row, 13), row >= 3 && row <= 5 ? "255" : "7") << row;
  }
  EXPECT_EQ(Step(2).levels[0][9], 7);  // not before the commit
  EXPECT_TRUE(editor.CommitPending());
  editor.PerformPendingCommit();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Step(i).levels[0][9], i >= 2 && i <= 4 ? 255 : 7) << i;
  EXPECT_EQ(Step(2).levels[0][8], 7);
  EXPECT_EQ(Step(2).levels[1][9], 8);
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(BatchSceneEditTest, TheCommitGoesIntoTheUniverseOnDisplay) {
  LoadScenes(3);
  editor.SetCurrentUniverse(1);
  edit.Apply({1, 40, 1, 3});
  editor.PerformPendingCommit();
  EXPECT_EQ(Step(0).levels[1][0], 40);
  EXPECT_EQ(Step(0).levels[0][0], 7);
}

TEST_F(BatchSceneEditTest, TheEditIsOneStepOfTheHistory) {
  LoadScenes(6);
  const auto before = testing::ProgramBytes(show.editedList());
  edit.Apply({10, 255, 3, 5});
  editor.PerformPendingCommit();
  edit.Close();
  editor.PerformPendingCommit();
  const auto after = testing::ProgramBytes(show.editedList());
  ASSERT_EQ(editor.history().undoCount(), 1u);
  EXPECT_EQ(editor.UndoName(), "批量编辑");
  editor.Undo();
  EXPECT_EQ(testing::ProgramBytes(show.editedList()), before);
  EXPECT_EQ(editor.CellText(3, 13), "7");
  editor.Redo();
  EXPECT_EQ(testing::ProgramBytes(show.editedList()), after);
  EXPECT_EQ(editor.CellText(3, 13), "255");
}

TEST_F(BatchSceneEditTest, AnEndBeforeTheStartIsRefusedAndNothingIsWritten) {
  LoadScenes(6);
  edit.Apply({10, 255, 5, 4});
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text, "设置的 结束场景号 小于开始场景号！！");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  EXPECT_FALSE(editor.CommitPending());
  EXPECT_EQ(editor.CellText(5, 13), "7");
}

TEST_F(BatchSceneEditTest, AnEmptyListIsLeftAlone) {
  edit.Apply({10, 255, 1, 1});
  EXPECT_FALSE(editor.CommitPending());
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(BatchSceneEditTest, ClosingRequestsTheCommit) {
  LoadScenes(2);
  edit.Close();
  EXPECT_TRUE(editor.CommitPending());
}

TEST_F(BatchSceneEditTest, OpeningIsRefusedWhilePlaying) {
  modes.playState = PlayState::Playing;
  EXPECT_FALSE(edit.MayOpen());
  EXPECT_EQ(port.LastMessage().text, "请先停止播放，再编辑！");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  port.Clear();
  modes.playState = PlayState::Stopped;
  EXPECT_TRUE(edit.MayOpen());
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(BatchSceneEditTest, OpensOnTheCurrentChannelTheRowAboveAndTheLastScene) {
  LoadScenes(8);
  const struct {
    int row, col;
    BatchEditFields opening;
  } cases[] = {
      {4, 13, {10, 0, 3, 8}},
      {1, kFirstChannelColumn, {1, 0, 1, 8}},
      {6, kHoldColumn, {1, 0, 5, 8}},
      {9, kLastChannelColumn, {512, 0, 8, 8}},
  };
  for (const auto& c : cases) {
    editor.SetSelection({c.row, c.col, c.row, c.col});
    const BatchEditFields fields = edit.OpeningFields();
    EXPECT_EQ(fields.channel, c.opening.channel) << c.row << "," << c.col;
    EXPECT_EQ(fields.level, c.opening.level);
    EXPECT_EQ(fields.startScene, c.opening.startScene) << c.row;
    EXPECT_EQ(fields.endScene, c.opening.endScene);
  }
}

TEST_F(BatchSceneEditTest, CorrectsEachFieldToItsBounds) {
  LoadScenes(8);
  const struct {
    int typed, channel, level, start, end;
  } cases[] = {
      {0, 1, 0, 1, 8},     {1, 1, 1, 1, 1},     {8, 8, 8, 8, 8},   {9, 9, 9, 1, 8},  {255, 255, 255, 1, 8},
      {256, 256, 0, 1, 8}, {512, 512, 0, 1, 8}, {513, 1, 0, 1, 8}, {-3, 1, 0, 1, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BatchSceneEdit::CorrectedChannel(c.typed), c.channel) << c.typed;
    EXPECT_EQ(BatchSceneEdit::CorrectedLevel(c.typed), c.level) << c.typed;
    EXPECT_EQ(edit.CorrectedStartScene(c.typed), c.start) << c.typed;
    EXPECT_EQ(edit.CorrectedEndScene(c.typed), c.end) << c.typed;
  }
}

}  // namespace
}  // namespace tavir
