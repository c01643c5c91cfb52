// The recorded-program codec on its hot paths: the recorder's tick (one frame of 16 changing
// universes, written through the stream into a file) and the player's seeks and ticks, in both
// formats. Files go to a temporary folder that is removed at the end.
//
// core_share_at_50fps is the CPU time one frame costs times 50 frames per second: the share of one
// core the recorder (or the player) takes at the highest frame rate, printed with an SI prefix
// (357u is 0.000357 of a core, 0.036 %).
//
//   build/bench/bench_drd
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"

namespace {

using tavir::DrdReader;
using tavir::DrdUniverse;
using tavir::DrdWriter;

constexpr int kUniverses = 16;

// A folder under the system's temporary folder, removed with its files at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavir-drd-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

void CountCoreShare(benchmark::State& state) {
  state.counters["core_share_at_50fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 50.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum class Content { kNoise, kFades };

// 256 frames of 16 universes that all change on every frame: noise (every universe stored plain, the
// most bytes a frame can take) or fades of 48 channels over dark rests (run-length coded).
std::vector<std::vector<DrdUniverse>> ChangingFrames(Content content) {
  std::mt19937 rng(17);
  std::vector<std::vector<DrdUniverse>> frames(256, std::vector<DrdUniverse>(kUniverses));
  for (std::size_t n = 0; n < frames.size(); ++n) {
    for (int u = 0; u < kUniverses; ++u) {
      DrdUniverse& levels = frames[n][u];
      if (content == Content::kNoise) {
        for (auto& level : levels) level = static_cast<std::uint8_t>(rng());
      } else {
        for (std::size_t c = 0; c < 48; ++c) levels[c * 10] = static_cast<std::uint8_t>(n + c + u);
      }
    }
  }
  return frames;
}

void WriteFrame(benchmark::State& state, bool newFormat, Content content) {
  const auto frames = ChangingFrames(content);
  const auto path = Scratch() / (newFormat ? "write_new.drd" : "write_old.drd");
  DrdWriter writer;
  if (!writer.Start(path, 20, kUniverses, newFormat).ok()) std::abort();
  std::size_t n = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    if (writer.WriteFrame(frames[n % frames.size()]) != tavir::DrdWriteResult::kOk) std::abort();
    ++n;
    // A fresh file now and then keeps the disk use small; checkpoints stay in the timing.
    if (writer.FrameCount() == 12000) {
      state.PauseTiming();
      bytes += writer.WriteOffset();
      if (!writer.Finish().ok() || !writer.Start(path, 20, kUniverses, newFormat).ok()) std::abort();
      state.ResumeTiming();
    }
  }
  bytes += writer.WriteOffset();
  if (!writer.Finish().ok()) std::abort();
  std::filesystem::remove(path);
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(n);
  CountCoreShare(state);
}

// A 40-second recording at 50 frames per second: 8 universes change on every frame, 8 hold still.
const std::filesystem::path& Recording(bool newFormat) {
  static const auto make = [](bool table) {
    const auto path = Scratch() / (table ? "seek_new.drd" : "seek_old.drd");
    const auto noise = ChangingFrames(Content::kNoise);
    DrdWriter writer;
    if (!writer.Start(path, 20, kUniverses, table).ok()) std::abort();
    for (int n = 0; n < 2000; ++n) {
      std::vector<DrdUniverse> frame = noise[n % noise.size()];
      for (int u = 8; u < kUniverses; ++u) frame[u] = noise[0][u];
      if (writer.WriteFrame(frame) != tavir::DrdWriteResult::kOk) std::abort();
    }
    if (!writer.Finish().ok()) std::abort();
    return path;
  };
  static const std::filesystem::path oldPath = make(false);
  static const std::filesystem::path newPath = make(true);
  return newFormat ? newPath : oldPath;
}

void SeekRandomFrame(benchmark::State& state, bool newFormat) {
  DrdReader reader;
  if (reader.Open(Recording(newFormat)) != tavir::DrdOpenResult::kOk) std::abort();
  std::mt19937 rng(3);
  std::vector<std::uint32_t> targets(4096);
  for (auto& target : targets) target = static_cast<std::uint32_t>(rng() % reader.FrameCount());
  std::vector<DrdUniverse> out(kUniverses);
  std::size_t i = 0;
  for (auto _ : state) {
    if (reader.SeekFrame(targets[i++ % targets.size()], out) != tavir::DrdReadResult::kOk) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
}

void PlayTick(benchmark::State& state, bool newFormat) {
  DrdReader reader;
  if (reader.Open(Recording(newFormat)) != tavir::DrdOpenResult::kOk) std::abort();
  std::vector<DrdUniverse> out(kUniverses);
  for (auto _ : state) {
    tavir::DrdReadResult result = reader.ReadNextFrame(out);
    if (result == tavir::DrdReadResult::kEnd) {
      reader.Rewind();
      result = reader.ReadNextFrame(out);
    }
    if (result != tavir::DrdReadResult::kOk) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  CountCoreShare(state);
}

BENCHMARK_CAPTURE(WriteFrame, old_noise, false, Content::kNoise);
BENCHMARK_CAPTURE(WriteFrame, new_noise, true, Content::kNoise);
BENCHMARK_CAPTURE(WriteFrame, old_fades, false, Content::kFades);
BENCHMARK_CAPTURE(WriteFrame, new_fades, true, Content::kFades);
BENCHMARK_CAPTURE(SeekRandomFrame, old_format, false);
BENCHMARK_CAPTURE(SeekRandomFrame, new_format, true);
BENCHMARK_CAPTURE(PlayTick, old_format, false);
BENCHMARK_CAPTURE(PlayTick, new_format, true);

}  // namespace

BENCHMARK_MAIN();
