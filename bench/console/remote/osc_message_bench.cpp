// What one OSC datagram costs the server before the console sees it (liblo's decoding and the
// mapping), and what one state update costs per subscriber (the changed messages, encoded).
#include <benchmark/benchmark.h>

#include <vector>

#include "console/core/remote/osc_mapping.h"

namespace {

using namespace tavir;

void DecodeAndMap(benchmark::State& state) {
  const std::vector<std::vector<std::uint8_t>> datagrams = {
      EncodeOscMessage({"/tavir/channel", {std::int64_t{1}, std::int64_t{25}, std::int64_t{200}}}),
      EncodeOscMessage({"/tavir/master", {0.5}}),
      EncodeOscMessage({"/tavir/play", {std::int64_t{1}}}),
      EncodeOscMessage({"/tavir/program", {std::string("Intro.shw")}}),
  };
  std::size_t i = 0;
  for (auto _ : state) {
    const auto message = DecodeOscMessage(datagrams[i++ % datagrams.size()]);
    benchmark::DoNotOptimize(MapOscMessage(*message));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DecodeAndMap);

// A playing console: step and time change on every look, the levels with them when sent.
void StateUpdate(benchmark::State& state) {
  const bool withLevels = state.range(0) != 0;
  RemoteState before, now;
  now.play = RemoteState::Play::kPlaying;
  for (auto _ : state) {
    now.timePointMs += 100;
    now.stepCounter = std::to_string(now.timePointMs / 1000) + " /12";
    now.faderLevels[now.timePointMs % kRemoteFaderCount] ^= 0x55;
    std::size_t bytes = 0;
    for (const OscMessage& message : OscStateMessages(&before, now, withLevels))
      bytes += EncodeOscMessage(message).size();
    benchmark::DoNotOptimize(bytes);
    before = now;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StateUpdate)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
