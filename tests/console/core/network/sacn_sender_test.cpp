#include "console/core/network/sacn_sender.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavir {
namespace {

using Levels = SacnSender::Levels;

constexpr std::uint32_t kInterval = 25;
const sacn::Cid kCid{{1, 2, 3, 4, 5, 6, 0x47, 8, 0x89, 10, 11, 12, 13, 14, 15, 16}};
const sacn::SourceIdentity kSource{kCid, "Desk", 100, false};

Levels Filled(std::uint8_t level) {
  Levels levels;
  levels.fill(level);
  return levels;
}

// Polls a stream every 5 ms from `from` to before `to`, with the levels `levelsAt` gives.
template <typename LevelsAt>
std::vector<std::uint64_t> PollEvery5Ms(SacnStreamSender& stream, std::uint64_t from, std::uint64_t to,
                                        LevelsAt levelsAt, std::vector<std::uint8_t>* sequences = nullptr) {
  std::vector<std::uint64_t> times;
  for (std::uint64_t t = from; t < to; t += 5) {
    const Levels levels = levelsAt(t);
    if (const auto packet = stream.Poll(t, kSource, levels)) {
      times.push_back(t);
      if (sequences) sequences->push_back((*packet)[sacn::offset::kSequence]);
    }
  }
  return times;
}

TEST(SacnStreamSenderTest, ChangesAtThePaceThenThreeRepeatsThenKeepAlives) {
  SacnStreamSender stream(1, kInterval);
  // The levels change on every poll up to 100 ms, then stand still until 2600 ms.
  auto levelsAt = [](std::uint64_t t) {
    return Filled(static_cast<std::uint8_t>(t <= 100 ? t / 5 : t < 2600 ? 20 : 99));
  };
  std::vector<std::uint8_t> sequences;
  const auto times = PollEvery5Ms(stream, 0, 3500, levelsAt, &sequences);
  const std::vector<std::uint64_t> expected = {0,   25,   50,   75,   100,  125,  150,
                                               950, 1750, 2550, 2600, 2625, 2650, 3450};
  EXPECT_EQ(times, expected);
  for (std::size_t i = 0; i < sequences.size(); ++i) EXPECT_EQ(sequences[i], i) << "packet " << i;
}

TEST(SacnStreamSenderTest, EveryPacketIsADataPacketOfItsUniverseWithTheLevels) {
  SacnStreamSender stream(4321, kInterval);
  const auto packet = stream.Poll(0, kSource, Filled(33));
  ASSERT_TRUE(packet);
  const sacn::ParsedPacket parsed = sacn::ParsePacket(*packet);
  const auto* view = std::get_if<sacn::DataView>(&parsed);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->universe, 4321);
  EXPECT_EQ(view->cid, kCid);
  EXPECT_FALSE(view->terminated());
  EXPECT_EQ(view->levels[511], 33);
}

TEST(SacnStreamSenderTest, SequenceWrapsAfter255) {
  SacnStreamSender stream(1, kInterval);
  std::vector<std::uint8_t> sequences;
  std::uint64_t t = 0;
  for (int i = 0; i < 260; ++i, t += kInterval) {
    const auto packet = stream.Poll(t, kSource, Filled(static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(packet) << i;
    sequences.push_back((*packet)[sacn::offset::kSequence]);
  }
  EXPECT_EQ(sequences[255], 255);
  EXPECT_EQ(sequences[256], 0);
  EXPECT_EQ(sequences[259], 3);
}

TEST(SacnStreamSenderTest, TerminationSendsTheLastLevelsThreeTimesThenNothing) {
  SacnStreamSender stream(9, kInterval);
  (void)PollEvery5Ms(stream, 0, 200, [](std::uint64_t) { return Filled(42); });
  stream.Terminate();
  EXPECT_FALSE(stream.Finished());
  std::vector<std::uint8_t> sequences;
  std::vector<std::uint64_t> times;
  for (std::uint64_t t = 1000; t < 2000; t += 5) {
    if (const auto packet = stream.Poll(t, kSource, Filled(7))) {
      times.push_back(t);
      const sacn::ParsedPacket parsed = sacn::ParsePacket(*packet);
      const auto& view = std::get<sacn::DataView>(parsed);
      EXPECT_TRUE(view.terminated());
      EXPECT_EQ(view.levels[0], 42) << "the levels last sent, not the new ones";
      sequences.push_back(view.sequence);
    }
  }
  EXPECT_EQ(times, (std::vector<std::uint64_t>{1000, 1025, 1050}));
  EXPECT_EQ(sequences[1], static_cast<std::uint8_t>(sequences[0] + 1));
  EXPECT_EQ(sequences[2], static_cast<std::uint8_t>(sequences[0] + 2));
  EXPECT_TRUE(stream.Finished());
}

TEST(SacnStreamSenderTest, TheFirstTerminationPacketLeavesAtOnce) {
  SacnStreamSender stream(9, kInterval);
  ASSERT_TRUE(stream.Poll(100, kSource, Filled(1)));
  stream.Terminate();
  const auto packet = stream.Poll(100, kSource, Filled(1));
  ASSERT_TRUE(packet) << "not held back by the pace of the packet just sent";
  EXPECT_TRUE(std::get<sacn::DataView>(sacn::ParsePacket(*packet)).terminated());
  EXPECT_FALSE(stream.Poll(124, kSource, Filled(1)));
  EXPECT_TRUE(stream.Poll(125, kSource, Filled(1)));
}

TEST(SacnStreamSenderTest, AStreamThatNeverSentEndsAtOnce) {
  SacnStreamSender stream(9, kInterval);
  stream.Terminate();
  EXPECT_TRUE(stream.Finished());
  EXPECT_FALSE(stream.Poll(0, kSource, Filled(1)));
}

TEST(SacnSenderTest, StreamsEachUniverseAndAnnouncesThemEveryTenSeconds) {
  SacnSender sender({kCid, "Desk", 100, false}, {1, 2}, kInterval);
  std::vector<std::pair<std::uint64_t, std::uint16_t>> sent;
  const std::array<Levels, 2> levels = {Filled(1), Filled(2)};
  auto run = [&](std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t t = from; t < to; t += 5) {
      sender.Pass(t, levels, [&](std::uint16_t universe, std::span<const std::uint8_t> packet) {
        sent.emplace_back(t, universe);
        const sacn::ParsedPacket parsed = sacn::ParsePacket(packet);
        if (universe == sacn::kDiscoveryUniverse) {
          const auto& page = std::get<sacn::DiscoveryView>(parsed);
          EXPECT_EQ(page.UniverseCount(), 2u);
        } else {
          EXPECT_EQ(std::get<sacn::DataView>(parsed).universe, universe);
          EXPECT_EQ(std::get<sacn::DataView>(parsed).levels[0], universe);
        }
      });
    }
  };
  run(0, 20500);
  std::vector<std::uint64_t> discovery;
  std::size_t data = 0;
  for (const auto& [at, universe] : sent) {
    if (universe == sacn::kDiscoveryUniverse) {
      discovery.push_back(at);
    } else {
      ++data;
    }
  }
  EXPECT_EQ(discovery, (std::vector<std::uint64_t>{0, 10000, 20000}));
  // Per universe: three packets, then keep-alives at 850, 1650 ... 20050.
  EXPECT_EQ(data, 2u * (3 + 25));
  sent.clear();
  sender.Stop();
  EXPECT_FALSE(sender.Stopped());
  run(20500, 31000);
  EXPECT_TRUE(sender.Stopped());
  EXPECT_EQ(sent.size(), 6u) << "three termination packets per universe, no discovery";
}

}  // namespace
}  // namespace tavir
