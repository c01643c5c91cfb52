// Showing numbers through their cells' formats, as the import does for every cell of a full sheet
// (3000 scenes of 512 levels): the cost per cell for the usual formats.
#include <benchmark/benchmark.h>

#include "console/core/spreadsheet/cell_number_formats.h"

namespace {

void BM_DisplayThroughFormat(benchmark::State& state, const char* code) {
  tavir::CellNumberFormats formats;
  formats.DefineFormat(164, code);
  formats.AddStyle(164);
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formats.Display(value, 0));
    value += 1.259;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_DisplayThroughFormat, general, "General");
BENCHMARK_CAPTURE(BM_DisplayThroughFormat, fixed, "0.00");
BENCHMARK_CAPTURE(BM_DisplayThroughFormat, thousands, "#,##0.00");
BENCHMARK_CAPTURE(BM_DisplayThroughFormat, date_time, "yyyy-mm-dd h:mm:ss");

}  // namespace

BENCHMARK_MAIN();
