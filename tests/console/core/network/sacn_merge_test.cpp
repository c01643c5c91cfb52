#include "console/core/network/sacn_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/core/network/sacn_receiver.h"
#include "tests/console/core/network/sacn_test_packets.h"

namespace tavir {
namespace {

using Levels = std::array<std::uint8_t, sacn::kDmxChannels>;
using First3 = std::array<std::uint8_t, 3>;

constexpr std::uint16_t kUniverse = 7;
constexpr std::uint32_t kFrom = 0x7F000002;  // an address in a record only; nothing is sent

sacn::Cid CidOf(char source) {
  sacn::Cid cid;
  cid.bytes.fill(static_cast<std::uint8_t>(source));
  return cid;
}

struct Sent {
  char source;
  std::uint8_t priority = 100;
  First3 levels{};
  std::uint8_t sequence = 0;
  bool terminated = false;
  bool preview = false;
  std::uint16_t universe = kUniverse;
  std::uint8_t startCode = sacn::kNullStartCode;
  std::size_t slots = sacn::kDmxChannels;
};

// A datagram as a source sends it; the first three channels carry `levels`, the rest stay 0.
std::vector<std::uint8_t> Datagram(const Sent& s) {
  Levels levels{};
  std::copy(s.levels.begin(), s.levels.end(), levels.begin());
  const std::string name = std::string("source ") + s.source;
  sacn::DataPacket packet = sacn::BuildDataPacket({CidOf(s.source), name, s.priority, s.preview},
                                                  {s.universe, s.sequence, 0, s.terminated, false}, levels);
  packet[sacn::offset::kStartCode] = s.startCode;
  return sacn::ResizedDataPacket({packet.begin(), packet.end()}, sacn::offset::kLevels + s.slots);
}

std::optional<First3> First3Of(const SacnReceiver& receiver, std::size_t index = 0) {
  const auto levels = receiver.Levels(index);
  if (!levels) return std::nullopt;
  return First3{(*levels)[0], (*levels)[1], (*levels)[2]};
}

TEST(SacnSequence, StaleWhenTheSignedDifferenceIsInMinus20To0) {
  struct Case {
    int last;
    int next;
    bool stale;
  };
  const Case cases[] = {
      {10, 10, true},    // repeated
      {10, 9, true},     // one late
      {10, 247, true},   // -19, across the wrap
      {10, 246, false},  // -20: a restarted source
      {10, 11, false},   // the next one
      {10, 138, false},  // +128 reads as -128
      {10, 137, false},  // +127
      {250, 3, false},   // forward across the wrap
      {3, 250, true},    // -9 across the wrap
      {5, 236, false},   // -25
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SacnSequenceIsStale(static_cast<std::uint8_t>(c.last), static_cast<std::uint8_t>(c.next)),
              c.stale)
        << c.last << " then " << c.next;
  }
}

TEST(SacnSequence, StalePacketsAreDroppedAndCounted) {
  SacnReceiver receiver({kUniverse}, false);
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {1}, 10}), kFrom, 0).outcome, SacnReceiveOutcome::kMerged);
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {2}, 10}), kFrom, 5).outcome, SacnReceiveOutcome::kStale);
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {3}, 250}), kFrom, 10).outcome, SacnReceiveOutcome::kStale);
  EXPECT_EQ(First3Of(receiver), (First3{1, 0, 0}));
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {4}, 11}), kFrom, 15).outcome, SacnReceiveOutcome::kMerged);
  EXPECT_EQ(First3Of(receiver), (First3{4, 0, 0}));
  // Another source has its own sequence.
  EXPECT_EQ(receiver.Take(Datagram({'B', 100, {5}, 0}), kFrom, 20).outcome, SacnReceiveOutcome::kMerged);
  EXPECT_EQ(receiver.counters().stale, 2u);
}

// Each step is a packet, or with source 0 only the passing of time; after it the first three merged
// channels are `expected` (nothing: no source left).
struct Step {
  std::uint64_t at;
  Sent sent;
  std::optional<First3> expected;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

TEST(SacnMerge, PriorityAndHighestTakesPrecedence) {
  const Scenario scenarios[] = {
      {"equal priorities merge channel by channel",
       {{0, {'A', 100, {10, 200, 0}}, First3{10, 200, 0}},
        {5, {'B', 100, {50, 100, 7}}, First3{50, 200, 7}}}},
      {"the higher priority wins whole",
       {{0, {'A', 100, {10, 200, 0}}, First3{10, 200, 0}},
        {5, {'B', 150, {50, 100, 7}}, First3{50, 100, 7}},
        {10, {'A', 100, {255, 255, 255}, 1}, First3{50, 100, 7}}}},
      {"a source lowering its priority gives way",
       {{0, {'A', 120, {10, 0, 0}}, First3{10, 0, 0}},
        {5, {'B', 100, {50, 0, 0}}, First3{10, 0, 0}},
        {10, {'A', 90, {10, 0, 0}, 1}, First3{50, 0, 0}}}},
      {"the high source times out and the low one takes over",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}},
        {0, {'B', 150, {50, 0, 0}}, First3{50, 0, 0}},
        {2000, {'A', 100, {11, 0, 0}, 1}, First3{50, 0, 0}},
        {2500, {0}, First3{50, 0, 0}},  // silent for exactly 2.5 s: still there
        {2501, {0}, First3{11, 0, 0}}}},
      {"an equal partner times out and its channels go",
       {{0, {'A', 100, {10, 0, 90}}, First3{10, 0, 90}},
        {0, {'B', 100, {50, 0, 0}}, First3{50, 0, 90}},
        {2400, {'B', 100, {50, 0, 0}, 1}, First3{50, 0, 90}},
        {2600, {0}, First3{50, 0, 0}}}},
      {"a terminating source leaves at once, its last levels unused",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}},
        {5, {'B', 150, {50, 0, 0}}, First3{50, 0, 0}},
        {10, {'B', 150, {99, 99, 99}, 1, true}, First3{10, 0, 0}}}},
      {"the last source terminating leaves no levels",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}}, {5, {'A', 100, {10, 0, 0}, 1, true}, std::nullopt}}},
      {"the last source timing out leaves no levels",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}}, {2501, {0}, std::nullopt}}},
      {"a source back after a timeout starts a new sequence",
       {{0, {'A', 100, {10, 0, 0}, 50}, First3{10, 0, 0}},
        {2600, {0}, std::nullopt},
        {2700, {'A', 100, {20, 0, 0}, 45}, First3{20, 0, 0}}}},
      {"another start code keeps the levels",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}},
        {5, {'A', 100, {99, 99, 99}, 1, false, false, kUniverse, 0xDD}, First3{10, 0, 0}}}},
      {"a short packet leaves the slots it lacks at 0",
       {{0, {'A', 100, {10, 20, 30}}, First3{10, 20, 30}},
        {5, {'A', 100, {40, 50, 60}, 1, false, false, kUniverse, 0, 1}, First3{40, 0, 0}}}},
      {"a source without levels takes no part",
       {{0, {'A', 100, {10, 0, 0}}, First3{10, 0, 0}},
        {5, {'B', 200, {99, 99, 99}, 0, false, false, kUniverse, 0xDD}, First3{10, 0, 0}}}},
  };
  for (const Scenario& scenario : scenarios) {
    SacnReceiver receiver({kUniverse}, false);
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& step = scenario.steps[i];
      if (step.sent.source != 0) (void)receiver.Take(Datagram(step.sent), kFrom, step.at);
      (void)receiver.Expire(step.at);
      EXPECT_EQ(First3Of(receiver), step.expected) << scenario.name << ", step " << i;
    }
  }
}

TEST(SacnMerge, SourcesBeyondTheBoundAreIgnoredAndCounted) {
  SacnReceiver receiver({kUniverse}, false);
  for (std::size_t s = 0; s < kSacnMaxSourcesPerUniverse; ++s) {
    const char source = static_cast<char>('A' + s);
    ASSERT_EQ(receiver.Take(Datagram({source, 100, {1}}), kFrom, 0).outcome, SacnReceiveOutcome::kMerged);
  }
  EXPECT_EQ(receiver.Take(Datagram({'Z', 100, {200}}), kFrom, 0).outcome,
            SacnReceiveOutcome::kTooManySources);
  EXPECT_EQ(receiver.Take(Datagram({'Z', 100, {200}, 1}), kFrom, 0).outcome,
            SacnReceiveOutcome::kTooManySources);
  EXPECT_EQ(receiver.counters().tooManySources, 2u);
  EXPECT_EQ(First3Of(receiver), (First3{1, 0, 0}));
  EXPECT_EQ(receiver.Sources(0).size(), kSacnMaxSourcesPerUniverse);
  // A known source still gets through, and one leaving makes room.
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {1}, 1, true}), kFrom, 1).outcome, SacnReceiveOutcome::kEnded);
  EXPECT_EQ(receiver.Take(Datagram({'Z', 100, {200}, 2}), kFrom, 1).outcome, SacnReceiveOutcome::kMerged);
  EXPECT_EQ(First3Of(receiver), (First3{200, 0, 0}));
}

TEST(SacnReceive, PreviewIsIgnoredUnlessAskedFor) {
  const Sent preview{'A', 100, {77}, 0, false, true};
  SacnReceiver live({kUniverse}, false);
  EXPECT_EQ(live.Take(Datagram(preview), kFrom, 0).outcome, SacnReceiveOutcome::kPreview);
  EXPECT_EQ(First3Of(live), std::nullopt);
  EXPECT_TRUE(live.Sources(0).empty());
  EXPECT_EQ(live.counters().preview, 1u);
  SacnReceiver visualiser({kUniverse}, true);
  EXPECT_EQ(visualiser.Take(Datagram(preview), kFrom, 0).outcome, SacnReceiveOutcome::kMerged);
  EXPECT_EQ(First3Of(visualiser), (First3{77, 0, 0}));
}

TEST(SacnReceive, SortsPacketsByWhatTheyAre) {
  SacnReceiver receiver({1, 2}, false);
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {1}, 0, false, false, 2}), kFrom, 0).universeIndex, 1u);
  EXPECT_EQ(First3Of(receiver, 1), (First3{1, 0, 0}));
  EXPECT_EQ(First3Of(receiver, 0), std::nullopt);
  EXPECT_EQ(receiver.Take(Datagram({'A', 100, {1}, 1, false, false, 3}), kFrom, 0).outcome,
            SacnReceiveOutcome::kOtherUniverse);
  const auto discovery = sacn::BuildDiscoveryPackets({CidOf('A'), "A", 100, false}, {1, 2});
  EXPECT_EQ(receiver.Take(discovery[0], kFrom, 0).outcome, SacnReceiveOutcome::kDiscovery);
  const std::vector<std::uint8_t> junk(700, 0xAA);
  EXPECT_EQ(receiver.Take(junk, kFrom, 0).outcome, SacnReceiveOutcome::kMalformed);
  EXPECT_EQ(receiver.counters().otherUniverse, 1u);
  EXPECT_EQ(receiver.counters().malformed, 1u);
  EXPECT_EQ(receiver.counters().merged, 1u);
}

TEST(SacnReceive, LiveListOfSources) {
  SacnReceiver receiver({1, 2}, false);
  // A sends both universes at 40 packets/s each, B universe 2 at 10/s, from 0 to 1.5 s.
  std::uint8_t sequenceA1 = 0, sequenceA2 = 0, sequenceB = 0;
  for (std::uint64_t t = 0; t < 1500; t += 25) {
    (void)receiver.Take(Datagram({'A', 100, {1}, sequenceA1++, false, false, 1}), 0x0A000001, t);
    (void)receiver.Take(Datagram({'A', 120, {1}, sequenceA2++, false, false, 2}), 0x0A000001, t);
    if (t % 100 == 0)
      (void)receiver.Take(Datagram({'B', 90, {1}, sequenceB++, false, false, 2}), 0x0A000002, t);
  }
  const auto sources = receiver.Sources(1500);
  ASSERT_EQ(sources.size(), 2u);
  std::map<std::string, SacnSourceInfo> byName;
  for (const SacnSourceInfo& s : sources) byName[s.name] = s;
  const SacnSourceInfo& a = byName.at("source A");
  EXPECT_EQ(a.cid, CidOf('A'));
  EXPECT_EQ(a.address, 0x0A000001u);
  EXPECT_EQ(a.priority, 120);
  EXPECT_EQ(a.universes, (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(a.packetsPerSecond, 80u);
  const SacnSourceInfo& b = byName.at("source B");
  EXPECT_EQ(b.universes, (std::vector<std::uint16_t>{2}));
  EXPECT_EQ(b.packetsPerSecond, 10u);
  EXPECT_EQ(b.priority, 90);
}

TEST(PacketRateTest, CountsWholeSecondsAndFallsToZeroWhenSilent) {
  PacketRate rate;
  EXPECT_EQ(rate.PerSecond(0), 0u);
  for (std::uint64_t t = 0; t < 1000; t += 100) rate.Count(t);  // 10 in the first second
  EXPECT_EQ(rate.PerSecond(999), 0u) << "no second finished yet";
  EXPECT_EQ(rate.PerSecond(1000), 10u);
  for (std::uint64_t t = 1000; t < 2000; t += 50) rate.Count(t);  // 20 in the second
  EXPECT_EQ(rate.PerSecond(2000), 20u);
  EXPECT_EQ(rate.PerSecond(3000), 0u) << "silent since 2 s";
  rate.Count(5000);
  EXPECT_EQ(rate.PerSecond(5500), 0u);
  EXPECT_EQ(rate.PerSecond(6000), 1u);
}

}  // namespace
}  // namespace tavir
