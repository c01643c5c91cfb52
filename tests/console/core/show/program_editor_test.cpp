#include "console/core/show/program_editor.h"

#include <gtest/gtest.h>

#include "console/core/show/scene_time.h"
#include "console/core/show/step_times.h"
#include "tests/support/scripted_operator.h"

namespace tavir {
namespace {

class ProgramEditorTest : public ::testing::Test {
 protected:
  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor{show, modes, port};

  // Inserts scene k (1-based) with output levels channel 0 = k in universe 0 and k + 100 in universe 1,
  // and a hold time of k tenths, appended after the last scene.
  void AppendScenes(int count) {
    for (int i = 0; i < count; ++i) {
      const int k = editor.sceneCount() + 1;
      show.outputUniverses()[0][0] = static_cast<std::uint8_t>(k);
      show.outputUniverses()[1][0] = static_cast<std::uint8_t>(k + 100);
      editor.SelectWholeRow(editor.sceneCount() + 1);
      editor.InsertScene();
      editor.SelectWholeRow(k);
      editor.SetSelectedHold(std::to_string(k / 10.0));
    }
  }

  // The scenes' identity (channel 1 of universe 0) in order, from the stored list and from the grid.
  std::vector<int> StoredOrder() const {
    std::vector<int> order;
    const SceneList& list = const_cast<ShowData&>(show).editedList();
    for (int i = 0; i < list.stepCount; ++i) order.push_back(list.steps[i].levels[0][0]);
    return order;
  }
  std::vector<int> GridOrder() const {
    std::vector<int> order;
    for (int row = 1; row <= editor.sceneCount(); ++row) order.push_back(std::stoi(editor.CellText(row, kFirstChannelColumn)));
    return order;
  }
  void ExpectConsistentNumbering() {
    const SceneList& list = show.editedList();
    ASSERT_EQ(list.stepCount, editor.sceneCount());
    EXPECT_EQ(editor.RowCount(), editor.sceneCount() + 2);
    for (int row = 1; row <= editor.sceneCount(); ++row) {
      EXPECT_EQ(editor.CellText(row, kSceneNumberColumn), std::to_string(row));
      EXPECT_EQ(list.steps[row - 1].stepNumber, row);
    }
  }
};

TEST_F(ProgramEditorTest, InsertOnAnEmptyListTakesTheOutputLevels) {
  show.outputUniverses()[0][4] = 40;
  show.outputUniverses()[1][511] = 77;
  editor.InsertScene();
  ASSERT_EQ(editor.sceneCount(), 1);
  const SceneStep& step = show.editedList().steps[0];
  EXPECT_EQ(step.stepNumber, 1);
  EXPECT_EQ(step.levels[0][4], 40);
  EXPECT_EQ(step.levels[1][511], 77);
  EXPECT_EQ(step.holdTime, 100);
  EXPECT_EQ(step.fadeTime, 100);
  EXPECT_EQ(editor.CellText(1, kHoldColumn), "1");
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn + 4), "40");
  EXPECT_EQ(editor.CellText(1, kTimePointColumn), "00:02.00");
  EXPECT_EQ(editor.SelectedRow(), 2) << "the empty row stays selected, so inserts append";
}

TEST_F(ProgramEditorTest, InsertInInputModeTakesTheInputLevels) {
  modes.inputMode = true;
  show.inputUniverses()[0][0] = 12;
  show.outputUniverses()[0][0] = 99;
  editor.InsertScene();
  EXPECT_EQ(show.editedList().steps[0].levels[0][0], 12);
}

TEST_F(ProgramEditorTest, InsertBeforeRowThreeShiftsTheRest) {
  AppendScenes(5);
  show.outputUniverses()[0][0] = 50;
  editor.SelectWholeRow(3);
  editor.InsertScene();
  EXPECT_EQ(StoredOrder(), (std::vector<int>{1, 2, 50, 3, 4, 5}));
  EXPECT_EQ(GridOrder(), StoredOrder());
  EXPECT_EQ(show.editedList().steps[3].holdTime, 30) << "old scene 3 keeps its time";
  EXPECT_EQ(show.editedList().steps[3].levels[1][0], 103);
  EXPECT_EQ(editor.SelectedRow(), 4);
  EXPECT_EQ(editor.grid().topRow, 3);
  ExpectConsistentNumbering();
}

TEST_F(ProgramEditorTest, HoldAndFadeListChoicesStoreHundredths) {
  AppendScenes(1);
  editor.SelectWholeRow(1);
  editor.SetSelectedHold(HoldListTexts()[13]);  // " 0.7"
  editor.SetSelectedFade(HoldListTexts()[0]);   // "0.03"
  EXPECT_EQ(show.editedList().steps[0].holdTime, 70);
  EXPECT_EQ(show.editedList().steps[0].fadeTime, 3);
  EXPECT_EQ(editor.CellText(1, kTimePointColumn), "00:00.73");
  // On the empty row the choice only serves later inserts.
  editor.SelectWholeRow(2);
  editor.SetSelectedHold("5");
  EXPECT_EQ(show.editedList().steps[0].holdTime, 70);
  editor.InsertScene();
  EXPECT_EQ(show.editedList().steps[1].holdTime, 500);
}

TEST_F(ProgramEditorTest, InsertsAndPastesStopAtTheStepLimit) {
  show.maxStep = 1000;
  for (int i = 0; i < 999; ++i) editor.InsertScene();
  editor.SelectWholeRow(1);
  editor.CopyRows();
  editor.PasteRowsBefore();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"Scene Full！"}) << "a paste leaves at most 999 scenes";
  EXPECT_EQ(editor.sceneCount(), 999);
  editor.SelectWholeRow(1000);
  editor.InsertScene();
  EXPECT_EQ(editor.sceneCount(), 1000);
  editor.InsertScene();
  EXPECT_EQ(editor.sceneCount(), 1000);
  EXPECT_EQ(port.Messages().size(), 2u);
  EXPECT_EQ(port.LastMessage().text, "Scene Full！");
  EXPECT_EQ(port.LastMessage().caption, "");
}

TEST_F(ProgramEditorTest, PasteTwoRowsBeforeRowTwo) {
  AppendScenes(4);
  editor.SetSelection({1, kFirstChannelColumn, 2, kLastChannelColumn});
  editor.CopyRows();
  EXPECT_EQ(editor.rowClipboard().kind, RowClipboard::Kind::SeveralRows);
  EXPECT_EQ(editor.rowClipboard().rowCount, 2);
  editor.SelectWholeRow(2);
  editor.PasteRowsBefore();
  EXPECT_EQ(StoredOrder(), (std::vector<int>{1, 1, 2, 2, 3, 4}));
  EXPECT_EQ(GridOrder(), StoredOrder());
  EXPECT_EQ(editor.CellText(2, kHoldColumn), "0.10");
  EXPECT_EQ(editor.CellText(3, kFadeColumn), " 1.0") << "pasted fades show one decimal";
  EXPECT_EQ(show.editedList().steps[2].holdTime, 20);
  EXPECT_EQ(editor.SelectedRow(), 2);
  ExpectConsistentNumbering();
}

TEST_F(ProgramEditorTest, CopyingRowsIncludingTheEmptyRowCopiesOnlyScenes) {
  AppendScenes(3);
  editor.SetSelection({3, kFirstChannelColumn, 4, kLastChannelColumn});
  editor.CopyRows();
  EXPECT_EQ(editor.rowClipboard().rowCount, 1);
  EXPECT_EQ(editor.rowClipboard().firstRow, 3);
  EXPECT_EQ((*editor.rowClipboard().steps)[0].levels[0][0], 3);
}

TEST_F(ProgramEditorTest, DeleteMovesTheSelectionUpFromTheLastRowAndIgnoresTheEmptyRow) {
  AppendScenes(3);
  editor.SelectWholeRow(4);
  editor.DeleteScene();
  EXPECT_EQ(editor.sceneCount(), 3);
  editor.SelectWholeRow(3);
  editor.DeleteScene();
  EXPECT_EQ(StoredOrder(), (std::vector<int>{1, 2}));
  EXPECT_EQ(editor.SelectedRow(), 2);
  editor.SelectWholeRow(1);
  editor.DeleteScene();
  EXPECT_EQ(StoredOrder(), (std::vector<int>{2}));
  EXPECT_EQ(editor.SelectedRow(), 1);
  EXPECT_EQ(editor.CellText(1, kTimePointColumn), "00:01.20");
  ExpectConsistentNumbering();
}

TEST_F(ProgramEditorTest, ColumnCopyRefusesMoreThan32ColumnsAndEmptyLists) {
  editor.SetSelection({1, kFirstChannelColumn + 10, 1, kFirstChannelColumn + 12});
  editor.CopyColumns();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"列表无场景！"});
  EXPECT_EQ(editor.columnClipboard().columnCount, 3);

  AppendScenes(2);
  editor.SetSelection({1, kFirstChannelColumn, 3, kFirstChannelColumn + 32});
  editor.CopyColumns();
  EXPECT_EQ(port.LastMessage().text, "不能复制超过32通道！");
  EXPECT_EQ(editor.columnClipboard().columnCount, 3) << "the clipboard is unchanged";
}

TEST_F(ProgramEditorTest, PastedColumnsStopAtChannel512AndReachTheProgramOnCommit) {
  AppendScenes(2);
  for (int channel = 0; channel < 10; ++channel) {
    show.editedList().steps[0].levels[0][channel] = static_cast<std::uint8_t>(channel + 1);
    show.editedList().steps[1].levels[0][channel] = static_cast<std::uint8_t>(channel + 21);
  }
  editor.SetSelection({1, kFirstChannelColumn, 3, kFirstChannelColumn + 9});
  editor.CopyColumns();
  ASSERT_EQ(editor.columnClipboard().columnCount, 10);
  editor.SetSelection({1, 510, 3, 510});
  editor.PasteColumns();
  EXPECT_TRUE(editor.CommitPending());
  EXPECT_EQ(editor.CellText(2, 510), "21");
  EXPECT_EQ(show.editedList().steps[1].levels[0][506], 0) << "nothing stored before the commit";
  editor.PerformPendingCommit();
  EXPECT_FALSE(editor.CommitPending());
  const auto& u = show.editedList().steps[1].levels[0];
  EXPECT_EQ(u[505], 0);
  EXPECT_EQ(u[506], 21);
  EXPECT_EQ(u[511], 26) << "channels 507..512 only";
  EXPECT_EQ(show.editedList().steps[1].levels[1][506], 0) << "other universe untouched";
}

TEST_F(ProgramEditorTest, CommitTurnsCellTextsIntoLevelsAndTimes) {
  AppendScenes(1);
  struct Case {
    const char* text;
    std::uint8_t level;
  };
  const Case cases[] = {{"255", 255}, {"300", 44}, {"abc", 0}, {"12x", 12}, {"", 0}, {"-1", 255}};
  for (const Case& c : cases) {
    editor.SetChannelCellText(1, kFirstChannelColumn + 3, c.text);
    editor.CommitGrid();
    EXPECT_EQ(show.editedList().steps[0].levels[0][3], c.level) << "text '" << c.text << "'";
    EXPECT_EQ(editor.CellText(1, kFirstChannelColumn + 3), std::to_string(c.level));
  }
  editor.SelectWholeRow(1);
  editor.SetSelectedHold("not a number");
  editor.CommitGrid();
  EXPECT_EQ(show.editedList().steps[0].holdTime, 0);
}

TEST_F(ProgramEditorTest, SwitchingUniverseShowsUniverseTwoOfEveryStep) {
  AppendScenes(3);
  editor.SetCurrentUniverse(1);
  EXPECT_EQ(show.currentUniverse, 1);
  EXPECT_EQ(GridOrder(), (std::vector<int>{101, 102, 103}));
}

TEST_F(ProgramEditorTest, SwitchingUniverseInEditModeCommitsEditsIntoTheirOwnUniverse) {
  AppendScenes(1);
  modes.gridEditMode = true;
  editor.SetChannelCellText(1, kFirstChannelColumn, "7");
  editor.SetCurrentUniverse(1);
  EXPECT_EQ(show.editedList().steps[0].levels[0][0], 7);
  EXPECT_EQ(show.editedList().steps[0].levels[1][0], 101);
}

TEST_F(ProgramEditorTest, FaderWritesReachTheSelectedRowOnlyWhenAllowed) {
  AppendScenes(2);
  editor.SelectWholeRow(2);
  editor.WriteChannelToSelectedRow(5, 0, 99);
  EXPECT_EQ(show.editedList().steps[1].levels[0][5], 0) << "option off";
  modes.fadersEditScene = true;
  modes.playState = PlayState::Playing;
  editor.WriteChannelToSelectedRow(5, 0, 99);
  EXPECT_EQ(show.editedList().steps[1].levels[0][5], 0) << "playing";
  modes.playState = PlayState::Paused;
  editor.WriteChannelToSelectedRow(5, 0, 99);
  EXPECT_EQ(show.editedList().steps[1].levels[0][5], 99) << "paused is allowed";
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn + 5), "99");
  editor.WriteChannelToSelectedRow(6, 1, 42);
  EXPECT_EQ(show.editedList().steps[1].levels[1][6], 42);
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn + 6), "0") << "the grid shows universe 0";
  editor.WriteChannelToSelectedRow(512, 0, 1);
  editor.WriteChannelToSelectedRow(0, 2, 1);
  editor.SelectWholeRow(3);
  editor.WriteChannelToSelectedRow(0, 0, 1);
  EXPECT_EQ(StoredOrder(), (std::vector<int>{1, 2})) << "out of range and empty-row writes do nothing";
}

TEST_F(ProgramEditorTest, APastedRowKeepsItsHundredthsUntilItsCellIsEdited) {
  AppendScenes(2);
  editor.SelectWholeRow(1);
  editor.SetSelectedFade("0.05");
  editor.SetSelectedHold("1.23");
  editor.CopyRows();
  editor.SelectWholeRow(3);
  editor.PasteRowsBefore();
  ASSERT_EQ(editor.CellText(3, kFadeColumn), " 0.1") << "a pasted fade shows one decimal";
  editor.RequestCommit();
  editor.PerformPendingCommit();
  EXPECT_EQ(show.editedList().steps[2].fadeTime, 5) << "the commit keeps the stored hundredths";
  EXPECT_EQ(show.editedList().steps[2].holdTime, 123);
  EXPECT_EQ(editor.RowFade(3), 5) << "and so does a save";

  editor.SelectWholeRow(3);
  editor.SetSelectedFade("0.5");
  editor.RequestCommit();
  editor.PerformPendingCommit();
  EXPECT_EQ(show.editedList().steps[2].fadeTime, 50) << "an edit of the cell still counts";
}

TEST_F(ProgramEditorTest, NewProgramEmptiesEverythingButNotDuringPlayback) {
  AppendScenes(3);
  show.inputUniverses()[1][3] = 5;
  show.firstChannel = 64;
  for (PlayState refused : {PlayState::Playing, PlayState::Paused}) {
    modes.playState = refused;
    editor.NewProgram();
    EXPECT_EQ(port.LastMessage().text, "请先停止播放！");
    EXPECT_EQ(editor.sceneCount(), 3) << "refused while " << static_cast<int>(refused);
  }
  EXPECT_EQ(port.Messages().size(), 2u);
  modes.playState = PlayState::Stopped;
  editor.NewProgram();
  EXPECT_EQ(editor.sceneCount(), 0);
  EXPECT_EQ(editor.RowCount(), 2);
  EXPECT_EQ(show.editedList().stepCount, 0);
  EXPECT_EQ(show.editedList().steps[0].levels[0][0], 0);
  EXPECT_EQ(show.inputUniverses()[1][3], 0);
  EXPECT_EQ(show.firstChannel, 0);
}

TEST_F(ProgramEditorTest, TimePointsRunOverHoldAndFade) {
  AppendScenes(3);  // holds 0.1, 0.2, 0.3 s; fades 1 s
  EXPECT_EQ(editor.CellText(1, kTimePointColumn), "00:01.10");
  EXPECT_EQ(editor.CellText(2, kTimePointColumn), "00:02.30");
  EXPECT_EQ(editor.CellText(3, kTimePointColumn), "00:03.60");
  EXPECT_EQ(editor.CellText(0, kTimePointColumn), "时间点");
  EXPECT_EQ(editor.CellText(0, kFirstChannelColumn), "1");
  EXPECT_EQ(editor.CellText(4, kFirstChannelColumn), "") << "the empty row has no levels";
}

TEST_F(ProgramEditorTest, SelectionKinds) {
  AppendScenes(3);  // rows 0..4
  struct Case {
    GridSelection selection;
    SelectionKind kind;
  };
  const Case cases[] = {
      {{2, kFirstChannelColumn, 2, kLastChannelColumn}, SelectionKind::OneRow},
      {{3, kFirstChannelColumn, 1, kLastChannelColumn}, SelectionKind::SeveralRows},
      {{1, 10, 4, 10}, SelectionKind::OneColumn},
      {{1, 12, 4, 10}, SelectionKind::SeveralColumns},
      {{2, 7, 2, 7}, SelectionKind::OneCell},
      {{4, 7, 4, 7}, SelectionKind::Other},
      {{1, 7, 2, 9}, SelectionKind::Other},
  };
  for (const Case& c : cases) {
    editor.SetSelection(c.selection);
    EXPECT_EQ(editor.selectionKind(), c.kind) << c.selection.row << "," << c.selection.col;
  }
}

}  // namespace
}  // namespace tavir

namespace tavir {
namespace {

TEST(CorrectedCellEntry, KeepsThreeDigitsAndClampsTo255) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {{"", "0"}, {"7", "7"}, {"255", "255"}, {"256", "255"}, {"999", "255"},
                        {"1234", "123"}, {"0x1", "01"}, {"12a", "12"}};
  for (const Case& c : cases) EXPECT_EQ(CorrectedCellEntry(c.typed), c.kept) << c.typed;
}

TEST(ProgramEditorCells, OnlyChannelCellsOfSceneRowsAreEditableAndOnlyInEditMode) {
  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor(show, modes, port);
  editor.InsertScene();
  EXPECT_FALSE(editor.IsCellEditable(1, kFirstChannelColumn));
  modes.gridEditMode = true;
  EXPECT_TRUE(editor.IsCellEditable(1, kFirstChannelColumn));
  EXPECT_TRUE(editor.IsCellEditable(1, kLastChannelColumn));
  EXPECT_FALSE(editor.IsCellEditable(1, kHoldColumn)) << "times change through the lists";
  EXPECT_FALSE(editor.IsCellEditable(2, kFirstChannelColumn)) << "the empty row";
  EXPECT_FALSE(editor.IsCellEditable(0, kFirstChannelColumn)) << "the header";
}

}  // namespace
}  // namespace tavir
