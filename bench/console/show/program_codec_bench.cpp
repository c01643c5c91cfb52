// Encoding and decoding a full program: 3000 steps of two universes, as the console opens and saves it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "common/file_io.h"
#include "console/core/show/program_codec.h"

namespace {

// Levels like a real show: mostly runs (dark channels, equal dimmers) with some moving channels.
std::unique_ptr<tavir::SceneList> RealisticProgram() {
  auto list = std::make_unique<tavir::SceneList>();
  std::mt19937 rng(42);
  for (std::size_t i = 0; i < tavir::kSceneListCapacity; ++i) {
    auto& step = list->steps[i];
    step.holdTime = 100;
    step.fadeTime = 50;
    for (auto& universe : step.levels) {
      for (std::size_t c = 0; c < universe.size(); ++c) {
        universe[c] = c < 96 ? static_cast<std::uint8_t>(rng()) : (c < 256 ? static_cast<std::uint8_t>((i * 3) & 0xFF) : 0);
      }
    }
  }
  return list;
}

// The worst case for the run-length form: no two neighbouring levels equal.
std::unique_ptr<tavir::SceneList> NoisyProgram() {
  auto list = std::make_unique<tavir::SceneList>();
  std::mt19937 rng(7);
  for (auto& step : list->steps)
    for (auto& universe : step.levels)
      for (auto& level : universe) level = static_cast<std::uint8_t>(rng());
  return list;
}

void EncodeFullProgram(benchmark::State& state, std::unique_ptr<tavir::SceneList> (*make)()) {
  auto list = make();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto file = tavir::EncodeProgram(list->steps, 2);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void DecodeFullProgram(benchmark::State& state, std::unique_ptr<tavir::SceneList> (*make)()) {
  auto file = tavir::EncodeProgram(make()->steps, 2);
  auto target = std::make_unique<tavir::SceneList>();
  for (auto _ : state) {
    auto info = tavir::ParseProgram(file, tavir::kSceneListCapacity, target->steps);
    benchmark::DoNotOptimize(info.stepCount);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

// What opening a program costs end to end: reading the file from disk and decoding it.
void ReadAndDecodeFile(benchmark::State& state, std::unique_ptr<tavir::SceneList> (*make)()) {
  const auto path = std::filesystem::temp_directory_path() / "tavir-bench-program.shw";
  if (!tavir::WriteFileAtomically(path, tavir::EncodeProgram(make()->steps, 2)).ok()) {
    state.SkipWithError("cannot write the benchmark file");
    return;
  }
  auto target = std::make_unique<tavir::SceneList>();
  for (auto _ : state) {
    auto bytes = tavir::ReadFileBytes(path, 64u << 20);
    auto info = tavir::ParseProgram(bytes.value(), tavir::kSceneListCapacity, target->steps);
    benchmark::DoNotOptimize(info.stepCount);
  }
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(EncodeFullProgram, realistic, RealisticProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeFullProgram, noisy, NoisyProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFullProgram, realistic, RealisticProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFullProgram, noisy, NoisyProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDecodeFile, realistic, RealisticProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndDecodeFile, noisy, NoisyProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
