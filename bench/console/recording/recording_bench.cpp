// The recorder as the console runs it, and the offline render.
//
// RecorderTick: one tick of the console's recorder (DmxRecorder::Tick: the output universes copied
// under the show's lock and encoded into the file through the stream) for 16 universes that all
// change on every frame, at 50 frames per second. core_share_at_50fps is the CPU time of a frame
// times 50: the share of one core recording takes (357u is 0.000357 of a core, 0.036 %).
//
// RenderProgram: a 20-scene program (2 s fades, 1 s holds, two universes) rendered into a file at 40
// frames per second, once and ten times looped; times_real_time is the show's length divided by the
// CPU time the render took (RenderProgramRealTime: by the wall-clock time).
//
//   build/bench/bench_recording
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/null_operator.h"
#include "console/core/base/setting_keys.h"
#include "console/core/recording/dmx_recorder.h"
#include "console/core/recording/program_render.h"

namespace {

using namespace tavir;

constexpr int kUniverses = 16;

// A folder under the system's temporary folder, removed with its files at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavir-recording-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::create_directories(path_ / kChasesFolder);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The recorder's clock is driven by the benchmark loop, not by a timer.
class HandDrivenTimer final : public TimerService {
 public:
  bool Start(std::uint32_t, Tick) override { return true; }
  void Kill() override {}
};

enum class Content { kNoise, kFades };

// 256 frames of 16 universes that all change on every frame: noise (every universe stored plain) or
// fades of 48 channels over dark rests (run-length coded).
std::vector<std::vector<UniverseBuffer>> ChangingFrames(Content content) {
  std::mt19937 rng(23);
  std::vector<std::vector<UniverseBuffer>> frames(256, std::vector<UniverseBuffer>(kUniverses));
  for (std::size_t n = 0; n < frames.size(); ++n) {
    for (std::size_t u = 0; u < kUniverses; ++u) {
      UniverseBuffer& levels = frames[n][u];
      levels.fill(0);
      if (content == Content::kNoise) {
        for (auto& level : levels) level = static_cast<std::uint8_t>(rng());
      } else {
        for (std::size_t c = 0; c < 48; ++c) levels[c * 10] = static_cast<std::uint8_t>(n + c + u);
      }
    }
  }
  return frames;
}

void RecorderTick(benchmark::State& state, Content content) {
  ScratchFolder folder;
  const auto frames = ChangingFrames(content);
  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  HandDrivenTimer timer;
  RecPlayClock clock(timer);
  ShowListRequests showList;
  bench::NullOperator port;
  DmxRecorder recorder(RecorderLinks{*show, modes, clock, showList, port, folder.path()});
  recorder.SetFrameRate(50);
  recorder.SetUniverseCount(kUniverses);
  recorder.StartButton();
  if (recorder.state() != DmxRecorder::State::kRecording) {
    state.SkipWithError("the recording did not start");
    return;
  }
  std::size_t n = 0;
  for (auto _ : state) {
    {
      // The engine's part of a frame: every universe changes.
      std::lock_guard lock(show->outputMutex);
      const auto& frame = frames[n++ % frames.size()];
      std::copy(frame.begin(), frame.end(), show->outputUniverses().begin());
    }
    if (!recorder.Tick()) {
      // The file is full (an hour and more of frames): start the next one outside the measurement.
      state.PauseTiming();
      recorder.DisplayTick();
      recorder.StartButton();
      state.ResumeTiming();
    }
  }
  recorder.StopButton();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["core_share_at_50fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(RecorderTick, noise_16_universes, Content::kNoise);
BENCHMARK_CAPTURE(RecorderTick, fades_16_universes, Content::kFades);

// 20 scenes of two universes: each fades in over 2 s and holds 1 s, with chases of levels across
// the channels so every fade changes most of them.
std::vector<SceneStep> ShowSteps() {
  std::vector<SceneStep> steps(20);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].holdTime = 100;
    steps[i].fadeTime = 200;
    for (std::size_t u = 0; u < kSceneUniverses; ++u) {
      for (std::size_t c = 0; c < kChannelsPerUniverse; ++c)
        steps[i].levels[u][c] = static_cast<std::uint8_t>((c * 7 + i * 40 + u * 90) % 256);
    }
  }
  return steps;
}

void RenderProgram(benchmark::State& state) {
  ScratchFolder folder;
  const auto steps = ShowSteps();
  const RenderOptions options{.frameRate = 40, .newFormat = false, .loops = static_cast<int>(state.range(0))};
  double showSeconds = 0;
  for (auto _ : state) {
    auto rendered = RenderSteps(steps, 2, folder.path() / "show.drd", options);
    if (!rendered.ok()) {
      state.SkipWithError(rendered.error().message.c_str());
      return;
    }
    showSeconds += static_cast<double>(rendered.value().showMs) / 1000.0;
  }
  state.counters["show_seconds"] = showSeconds / static_cast<double>(state.iterations());
  state.counters["times_real_time"] = benchmark::Counter(showSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(RenderProgram)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderProgram)
    ->Name("RenderProgramRealTime")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
