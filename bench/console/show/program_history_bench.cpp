// Undo and redo of the largest edits on a full program (3000 scenes): 32 channel columns pasted
// over every scene, a batch edit of one channel over every scene, and 1499 rows pasted. Each
// iteration undoes and redoes the step once; step_bytes is what the history keeps for it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench/support/null_operator.h"
#include "console/core/show/program_editor.h"
#include "console/core/spreadsheet/batch_scene_edit.h"

namespace {

using tavir::kFirstChannelColumn;

struct Rig {
  tavir::ShowData show;
  tavir::ConsoleModes modes;
  tavir::bench::NullOperator port;
  tavir::ProgramEditor editor{show, modes, port};

  explicit Rig(int scenes) {
    show.maxStep = tavir::kHighestMaxStep;
    std::vector<tavir::SceneStep> steps(static_cast<std::size_t>(scenes));
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
      steps[i].holdTime = 100;
      steps[i].fadeTime = 50;
      for (auto& universe : steps[i].levels)
        for (auto& level : universe) level = static_cast<std::uint8_t>(rng());
    }
    editor.LoadProgram(steps);
    editor.StartNewHistory();
  }
};

void UndoRedo(benchmark::State& state, Rig& rig) {
  if (rig.editor.history().undoCount() != 1) state.SkipWithError("the edit recorded no single step");
  for (auto _ : state) {
    rig.editor.Undo();
    rig.editor.Redo();
  }
  state.counters["step_bytes"] = static_cast<double>(rig.editor.history().bytes());
}

void PasteOf32ColumnsOver3000Scenes(benchmark::State& state) {
  Rig rig(3000);
  rig.editor.SetSelection({1, kFirstChannelColumn, 1, kFirstChannelColumn + 31});
  rig.editor.CopyColumns();
  rig.editor.SetSelection({1, kFirstChannelColumn + 100, 1, kFirstChannelColumn + 100});
  rig.editor.PasteColumns();
  rig.editor.PerformPendingCommit();
  UndoRedo(state, rig);
}

void BatchEditOver3000Scenes(benchmark::State& state) {
  Rig rig(3000);
  tavir::BatchSceneEdit edit(rig.editor, rig.modes, rig.port);
  edit.Apply({7, 255, 1, 3000});
  rig.editor.PerformPendingCommit();
  UndoRedo(state, rig);
}

void PasteOf1499RowsInto1500Scenes(benchmark::State& state) {
  Rig rig(1500);
  rig.editor.SetSelection({1, kFirstChannelColumn, 1499, tavir::kLastChannelColumn});
  rig.editor.CopyRows();
  rig.editor.SelectWholeRow(2);
  rig.editor.PasteRowsBefore();
  UndoRedo(state, rig);
}

// Recording: the snapshot and the comparison every edit pays, on the largest program.
void CellEditCommitOn3000Scenes(benchmark::State& state) {
  Rig rig(3000);
  rig.modes.gridEditMode = true;
  int level = 0;
  for (auto _ : state) {
    rig.editor.SetChannelCellText(1500, kFirstChannelColumn + 3, std::to_string(level++ & 0xFF));
    rig.editor.RequestCommit();
    rig.editor.PerformPendingCommit();
  }
  state.counters["history_bytes"] = static_cast<double>(rig.editor.history().bytes());
  state.counters["steps"] = static_cast<double>(rig.editor.history().undoCount());
}

BENCHMARK(PasteOf32ColumnsOver3000Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BatchEditOver3000Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(PasteOf1499RowsInto1500Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(CellEditCommitOn3000Scenes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
