// The sACN receive path without sockets: parsing each datagram and merging it into its universe,
// for 4 universes fed by 1 or 3 sources at equal priority (so every packet takes the per-channel
// highest-takes-precedence merge). Reported as packets per CPU-second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "console/core/network/sacn_receiver.h"

namespace {

using namespace tavir;

constexpr std::uint16_t kUniverses = 4;

struct Stream {
  std::vector<std::uint8_t> datagram;
  std::uint8_t sequence = 0;
};

void ParseAndMerge(benchmark::State& state) {
  const auto sources = static_cast<int>(state.range(0));
  std::mt19937 rng(11);
  std::vector<Stream> streams;
  for (int s = 0; s < sources; ++s) {
    sacn::Cid cid = sacn::NewRandomCid();
    const std::string name = "Source " + std::to_string(s);
    for (std::uint16_t u = 1; u <= kUniverses; ++u) {
      std::array<std::uint8_t, sacn::kDmxChannels> levels;
      for (auto& level : levels) level = static_cast<std::uint8_t>(rng());
      const auto packet = sacn::BuildDataPacket({cid, name, 100, false}, {u, 0, 0, false, false}, levels);
      streams.push_back({{packet.begin(), packet.end()}, 0});
    }
  }
  SacnReceiver receiver({1, 2, 3, 4}, false);
  std::uint64_t nowMs = 0;
  std::int64_t packets = 0;
  for (auto _ : state) {
    for (Stream& stream : streams) {
      stream.datagram[sacn::offset::kSequence] = ++stream.sequence;
      stream.datagram[sacn::offset::kLevels] = stream.sequence;  // a level that moves
      const auto result = receiver.Take(stream.datagram, 0x7F000001, nowMs);
      benchmark::DoNotOptimize(result);
    }
    benchmark::DoNotOptimize(receiver.Expire(nowMs));
    nowMs += 25;
    packets += static_cast<std::int64_t>(streams.size());
  }
  if (receiver.counters().merged != static_cast<std::uint32_t>(packets))
    state.SkipWithError("packets were dropped");
  state.SetItemsProcessed(packets);
}
BENCHMARK(ParseAndMerge)->Arg(1)->Arg(3)->ArgName("sources");

// Parsing alone, for comparison with the merge.
void ParseOnly(benchmark::State& state) {
  std::array<std::uint8_t, sacn::kDmxChannels> levels{};
  const auto packet =
      sacn::BuildDataPacket({sacn::NewRandomCid(), "Source", 100, false}, {1, 0, 0, false, false}, levels);
  for (auto _ : state) {
    auto parsed = sacn::ParsePacket(packet);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseOnly);

}  // namespace

BENCHMARK_MAIN();
