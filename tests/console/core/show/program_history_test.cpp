#include "console/core/show/program_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "console/core/show/program_editor.h"
#include "tests/console/core/support/program_bytes.h"
#include "tests/support/scripted_operator.h"

namespace tavir {
namespace {

using testing::ProgramBytes;

class ProgramHistoryTest : public ::testing::Test {
 public:
  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor{show, modes, port};

  // Six scenes as a file gives them: step numbers 10, 20, .., distinct levels in both universes
  // and odd times, so renumbering, shifting and rounding all show.
  void SetUp() override {
    std::vector<SceneStep> steps(6);
    for (int i = 0; i < 6; ++i) {
      SceneStep& step = steps[static_cast<std::size_t>(i)];
      step = SceneStep{};
      step.stepNumber = static_cast<std::uint16_t>(10 * (i + 1));
      step.holdTime = static_cast<std::uint16_t>(101 + i);
      step.fadeTime = static_cast<std::uint16_t>(5 + i);
      for (int c = 0; c < 512; ++c) {
        step.levels[0][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(i * 7 + c);
        step.levels[1][static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(i * 3 + 2 * c);
      }
    }
    editor.LoadProgram(steps);
    editor.StartNewHistory();
  }

  std::vector<unsigned char> Program() { return ProgramBytes(show.editedList()); }
  // What a row shows and what a save would write of it (a pasted fade may read to a tenth only).
  std::vector<std::string> Row(int row) {
    std::vector<std::string> texts{std::to_string(editor.RowHold(row)), std::to_string(editor.RowFade(row))};
    for (int col : {kSceneNumberColumn, kTimePointColumn, kFirstChannelColumn, kFirstChannelColumn + 9})
      texts.push_back(editor.CellText(row, col));
    return texts;
  }
  void TypeAndCommit(int row, int col, const std::string& text) {
    modes.gridEditMode = true;
    editor.SetChannelCellText(row, col, text);
    editor.RequestCommit();
    editor.PerformPendingCommit();
    modes.gridEditMode = false;
  }
  void PasteColumns(int fromCol, int toCol, int atCol) {
    editor.SetSelection({1, fromCol, 1, toCol});
    editor.CopyColumns();
    editor.SetSelection({2, atCol, 2, atCol});
    editor.PasteColumns();
    editor.PerformPendingCommit();
  }
  void PasteRows(int first, int last, int before) {
    editor.SetSelection({first, kFirstChannelColumn, last, kLastChannelColumn});
    editor.CopyRows();
    editor.SelectWholeRow(before);
    editor.PasteRowsBefore();
  }
};

struct EditCase {
  const char* stepName;
  std::function<void(ProgramHistoryTest&)> edit;
};

TEST_F(ProgramHistoryTest, EveryKindOfEditIsOneNamedStepThatUndoesAndRedoesExactly) {
  const std::vector<EditCase> cases = {
      {"修改通道值", [](ProgramHistoryTest& t) { t.TypeAndCommit(3, kFirstChannelColumn + 9, "200"); }},
      {"插入场景",
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(2);
         t.editor.InsertScene();
       }},
      {"删除场景",
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(2);
         t.editor.DeleteScene();
       }},
      {"删除场景",
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(6);
         t.editor.DeleteScene();
       }},
      {"修改停留时间",
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(4);
         t.editor.SetSelectedHold("12.5");
       }},
      {"修改渐变时间",
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(1);
         t.editor.SetSelectedFade("0");
       }},
      {"推杆修改场景",
       [](ProgramHistoryTest& t) {
         t.modes.fadersEditScene = true;
         t.editor.SelectWholeRow(5);
         t.editor.WriteChannelToSelectedRow(511, 1, 33);
       }},
      {"粘贴插入场景", [](ProgramHistoryTest& t) { t.PasteRows(2, 4, 1); }},
      {"粘贴插入场景", [](ProgramHistoryTest& t) { t.PasteRows(5, 6, 7); }},
      {"粘贴替换通道",
       [](ProgramHistoryTest& t) { t.PasteColumns(kFirstChannelColumn, kFirstChannelColumn + 31, 300); }},
      {"打开程序 并加到表后",
       [](ProgramHistoryTest& t) {
         std::vector<SceneStep> more(2, t.show.editedList().steps[1]);
         t.editor.AppendSteps(more);
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.stepName);
    SetUp();
    const auto before = Program();
    const std::vector<std::string> row2Before = Row(2);
    const GridSelection selectionBefore{2, kFirstChannelColumn + 3, 2, kFirstChannelColumn + 3};
    editor.SetSelection(selectionBefore);
    c.edit(*this);
    const auto after = Program();
    const std::vector<std::string> row2After = Row(2);
    const int rowsAfter = editor.RowCount();
    ASSERT_NE(before, after);
    ASSERT_TRUE(editor.CanUndo());
    EXPECT_EQ(editor.UndoName(), c.stepName);
    EXPECT_EQ(editor.history().undoCount(), 1u);

    editor.Undo();
    EXPECT_EQ(Program(), before);
    EXPECT_EQ(Row(2), row2Before);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.RedoName(), c.stepName);

    editor.Redo();
    EXPECT_EQ(Program(), after);
    EXPECT_EQ(Row(2), row2After);
    EXPECT_EQ(editor.RowCount(), rowsAfter);
    EXPECT_EQ(editor.UndoName(), c.stepName);
    EXPECT_FALSE(editor.CanRedo());
  }
}

// Letters stand for edits; undoing the whole sequence passes back through every program it made,
// and redoing it forward again.
TEST_F(ProgramHistoryTest, MixedSequencesUndoAndRedoThroughEveryState) {
  const std::map<char, std::function<void(ProgramHistoryTest&)>> edits = {
      {'i',
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(3);
         t.editor.InsertScene();
       }},
      {'e',
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(t.editor.sceneCount() + 1);
         t.editor.InsertScene();
       }},
      {'d',
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(1);
         t.editor.DeleteScene();
       }},
      {'c', [](ProgramHistoryTest& t) { t.TypeAndCommit(2, kFirstChannelColumn + 1, "7"); }},
      {'h',
       [](ProgramHistoryTest& t) {
         t.editor.SelectWholeRow(2);
         t.editor.SetSelectedHold("3");
       }},
      {'p', [](ProgramHistoryTest& t) { t.PasteRows(1, 3, 2); }},
      {'k',
       [](ProgramHistoryTest& t) { t.PasteColumns(kFirstChannelColumn + 10, kFirstChannelColumn + 12, 4); }},
      {'f',
       [](ProgramHistoryTest& t) {
         t.modes.fadersEditScene = true;
         t.editor.SelectWholeRow(1);
         t.editor.WriteChannelToSelectedRow(0, 0, 250);
       }},
  };
  for (const char* sequence : {"ic", "pdk", "ddpi", "hfcp", "eipdkhfc", "kfkdd", "ppppd", "fhkf"}) {
    SCOPED_TRACE(sequence);
    SetUp();
    std::vector<std::vector<unsigned char>> states{Program()};
    for (const char* c = sequence; *c; ++c) {
      edits.at (*c)(*this);
      states.push_back(Program());
    }
    ASSERT_EQ(editor.history().undoCount(), states.size() - 1);
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      editor.Undo();
      ASSERT_EQ(Program(), states[i - 1]) << "after undoing edit " << i;
    }
    EXPECT_FALSE(editor.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
      editor.Redo();
      ASSERT_EQ(Program(), states[i]) << "after redoing edit " << i;
    }
    EXPECT_FALSE(editor.CanRedo());
  }
}

TEST_F(ProgramHistoryTest, ANewEditDropsTheRedoStepsAndAFaderDragOverOneCellIsOneStep) {
  modes.fadersEditScene = true;
  const auto start = Program();
  editor.SelectWholeRow(2);
  for (int level : {10, 20, 30}) editor.WriteChannelToSelectedRow(4, 0, static_cast<std::uint8_t>(level));
  EXPECT_EQ(editor.history().undoCount(), 1u);
  editor.WriteChannelToSelectedRow(5, 0, 40);
  EXPECT_EQ(editor.history().undoCount(), 2u) << "another channel is another step";
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(Program(), start);
  editor.Redo();
  EXPECT_EQ(show.editedList().steps[1].levels[0][4], 30);
  editor.WriteChannelToSelectedRow(4, 0, 99);
  EXPECT_EQ(editor.history().undoCount(), 2u) << "after a redo the next write starts a step of its own";
  EXPECT_FALSE(editor.CanRedo());
  editor.Undo();
  EXPECT_EQ(show.editedList().steps[1].levels[0][4], 30);
}

TEST_F(ProgramHistoryTest, UndoAndRedoRestoreTheSelectionOfTheChange) {
  editor.SelectWholeRow(4);
  editor.InsertScene();
  const GridSelection afterInsert = editor.selection();
  editor.SelectWholeRow(1);
  editor.Undo();
  EXPECT_EQ(editor.SelectedRow(), 4);
  editor.SelectWholeRow(6);
  editor.Redo();
  EXPECT_EQ(editor.SelectedRow(), afterInsert.row);
  EXPECT_EQ(editor.grid().topRow, 5) << "the grid scrolls to the change";
}

TEST_F(ProgramHistoryTest, UndoCommitsTextTypedInGridEditingFirstAndTakesItBack) {
  const auto start = Program();
  modes.gridEditMode = true;
  editor.SetChannelCellText(2, kFirstChannelColumn, "123");
  editor.Undo();
  EXPECT_EQ(Program(), start);
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn), std::to_string(show.editedList().steps[1].levels[0][0]));
  editor.Redo();
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn), "123");
  EXPECT_EQ(show.editedList().steps[1].levels[0][0], 123);
}

TEST_F(ProgramHistoryTest, RefusedWhilePlayingOrPaused) {
  editor.SelectWholeRow(1);
  editor.DeleteScene();
  for (PlayState state : {PlayState::Playing, PlayState::Paused}) {
    modes.playState = state;
    const auto now = Program();
    port.Clear();
    editor.Undo();
    editor.Redo();
    EXPECT_EQ(port.Messages(), (std::vector<std::string>{"请先停止播放！", "请先停止播放！"}));
    EXPECT_EQ(Program(), now);
    EXPECT_TRUE(editor.CanUndo());
  }
  modes.playState = PlayState::Stopped;
  editor.Undo();
  EXPECT_EQ(editor.sceneCount(), 6);
}

TEST_F(ProgramHistoryTest, ANewProgramStartsANewHistory) {
  editor.SelectWholeRow(1);
  editor.InsertScene();
  editor.Undo();
  editor.DeleteScene();
  ASSERT_TRUE(editor.CanUndo() && !editor.CanRedo());
  editor.NewProgram();
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.CanRedo());
  EXPECT_EQ(editor.history().bytes(), 0u);
}

TEST_F(ProgramHistoryTest, TwoHundredChannelEditsOverAFullProgramAreKeptWithinTheBound) {
  show.maxStep = 3000;
  std::vector<SceneStep> full(kSceneListCapacity, show.editedList().steps[0]);
  editor.LoadProgram(full);
  editor.StartNewHistory();
  for (int i = 0; i < 250; ++i)
    TypeAndCommit(1 + i * 11, kFirstChannelColumn + i % 512, std::to_string((i + 1) % 256));
  EXPECT_EQ(editor.history().undoCount(), 250u);
  EXPECT_LE(editor.history().bytes(), editor.history().byteBound());
  EXPECT_LT(editor.history().bytes(), std::size_t{1} << 20) << "a cell edit keeps the cell, not the program";
}

// A program of `scenes` identical rows with one level changed per row.
ProgramChange ChangeOfEveryRow(SceneList& list, int scenes, std::uint8_t level) {
  auto before = std::make_unique<SceneList>(list);
  for (int i = 0; i < scenes; ++i) list.steps[static_cast<std::size_t>(i)].levels[0][7] = level;
  return ProgramChange::Between(before->steps.data(), before->stepCount, list);
}

TEST(ProgramHistoryBound, TheOldestStepsGoWhenTheBoundIsReached) {
  auto list = std::make_unique<SceneList>();
  list->stepCount = 1000;
  const std::size_t oneStep = HistoryStep{"s", {}, {}, ChangeOfEveryRow(*list, 1000, 1), 0}.bytes();
  ProgramHistory history(oneStep * 5 + oneStep / 2);
  for (int i = 1; i <= 8; ++i)
    history.Record(HistoryStep{
        std::to_string(i), {}, {}, ChangeOfEveryRow(*list, 1000, static_cast<std::uint8_t>(i + 1)), 0});
  EXPECT_EQ(history.undoCount(), 5u);
  EXPECT_LE(history.bytes(), history.byteBound());
  EXPECT_EQ(history.NextUndo().name, "8");
  std::vector<std::string> names;
  while (history.CanUndo()) {
    const HistoryStep& step = history.TakeUndo();
    names.push_back(step.name);
    step.change.Undo(*list);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"8", "7", "6", "5", "4"}));
  EXPECT_EQ(list->steps[999].levels[0][7], 4) << "back to where the oldest kept step began";
  EXPECT_EQ(history.bytes(), oneStep * 5) << "undone steps still count until a new edit drops them";
}

TEST(ProgramHistoryBound, AnInPlaceEditKeepsOnlyTheChangedSpan) {
  auto list = std::make_unique<SceneList>();
  list->stepCount = 3000;
  const ProgramChange change = ChangeOfEveryRow(*list, 3000, 9);
  EXPECT_EQ(change.bytes(), 2u * 3000u);
}

}  // namespace
}  // namespace tavir
