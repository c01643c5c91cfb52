#include "sim/net_box.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "console/core/network/art_net_packets.h"
#include "sim/net_box_server.h"

namespace tavir::sim {
namespace {

TEST(SimNetBox, AnswersEachPollWithTheMaskedIdentityAndAFreshMask) {
  SimNetBox box;
  std::set<std::uint8_t> masks;
  for (std::uint16_t i = 0; i < 8; ++i) {
    const auto taken = box.Take(tavirnet::BuildPoll(i));
    ASSERT_TRUE(taken.reply);
    EXPECT_TRUE(tavirnet::IsIdentityReply(*taken.reply));
    masks.insert((*taken.reply)[tavirnet::kReplyMaskOffset]);
  }
  EXPECT_GT(masks.size(), 1u);
  EXPECT_EQ(box.counts().pollsAnswered, 8u);
}

TEST(SimNetBox, KeepsTheNewestLevelsOfEachUniverse) {
  SimNetBox box;
  std::array<std::uint8_t, 512> levels{};
  levels[0] = 1;
  box.Take(tavirnet::BuildDmx(7, 0x2F, 3, levels));
  levels[0] = 2;
  box.Take(tavirnet::BuildDmx(8, 0x2F, 3, levels));
  levels[0] = 9;
  const auto taken = box.Take(tavirnet::BuildDmx(0, 0x20, 3, levels));
  EXPECT_FALSE(taken.reply);
  EXPECT_EQ(taken.dmxAddress, 3 << 8 | 0x20);
  const auto first = box.UniverseAt(3, 0x2F);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->levels[0], 2);
  EXPECT_EQ(first->packets, 2u);
  EXPECT_EQ(first->lastSequence, 8);
  EXPECT_EQ(box.UniverseAt(3, 0x20)->levels[0], 9);
  EXPECT_FALSE(box.UniverseAt(3, 0x21));
}

TEST(SimNetBox, IgnoresWhatItDoesNotKnow) {
  SimNetBox box;
  const std::array<std::uint8_t, 512> levels{};
  const auto dmx = tavirnet::BuildDmx(0, 0, 0, levels);
  const auto artDmx = artnet::BuildArtDmx({}, levels);
  for (std::span<const std::uint8_t> garbage :
       {std::span<const std::uint8_t>(dmx).first(100), std::span<const std::uint8_t>(artDmx),
        std::span<const std::uint8_t>()}) {
    const auto taken = box.Take(garbage);
    EXPECT_FALSE(taken.reply);
    EXPECT_FALSE(taken.dmxAddress);
  }
  EXPECT_EQ(box.counts().ignored, 3u);
  EXPECT_TRUE(box.Universes().empty());
}

}  // namespace
}  // namespace tavir::sim
