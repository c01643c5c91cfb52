#include "console/core/network/tavir_net_packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavir::tavirnet {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

template <std::size_t N>
std::vector<std::uint8_t> Vec(const std::array<std::uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

TEST(TavirNetPoll, IsThirteenBytesWithTheCounterLowFirst) {
  EXPECT_EQ(Vec(BuildPoll(0x1234)), Bytes({'T', 'A', 'V', 'I', 'R', 'N', 'e', 't', 11, 0, 0x30, 0x34, 0x12}));
  EXPECT_EQ(ParsePoll(BuildPoll(0xBEEF)), 0xBEEF);
}

TEST(TavirNetReply, CarriesTheIdentityDigitsMaskedWithItsMaskByte) {
  // The maker's identity number is 86075526183 (the driver's hard command 1111 answers the same).
  const std::string identity = "86075526183";
  const auto reply = BuildReply(0x5A);
  ASSERT_EQ(reply.size(), 25u);
  EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + 14),
            Bytes({'T', 'A', 'V', 'I', 'R', 'N', 'e', 't', 11, 0, 0x31, 0, 0, 0x5A}));
  for (std::size_t i = 0; i < identity.size(); ++i) {
    EXPECT_EQ(reply[14 + i], static_cast<std::uint8_t>(identity[i] ^ 0x5A)) << i;
  }
}

TEST(TavirNetReply, IsAcceptedOnlyWithTheIdentity) {
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  EXPECT_TRUE(IsIdentityReply(BuildReply(0)));
  EXPECT_TRUE(IsIdentityReply(BuildReply(0xFF)));
  for (const Case& c : {Case{"a wrong digit", 20, 0x00}, Case{"the last digit", 24, 0x33},
                        Case{"byte 9", 9, 1}, Case{"a poll's kind", 10, 0x30}, Case{"the id", 0, 't'}}) {
    auto reply = BuildReply(0x21);
    reply[c.at] = c.value;
    EXPECT_FALSE(IsIdentityReply(reply)) << c.what;
  }
  const auto reply = BuildReply(0x21);
  EXPECT_FALSE(IsIdentityReply(std::span(reply).first(24))) << "one identity byte short";
  EXPECT_FALSE(IsIdentityReply(BuildPoll(0)));
}

TEST(TavirNetDmx, Is529BytesWithSequenceAddressAndLevels) {
  std::array<std::uint8_t, 512> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(255 - i);
  const auto packet = BuildDmx(0x0102, 0x3F, 7, levels);
  ASSERT_EQ(packet.size(), 529u);
  EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.begin() + 17),
            Bytes({'T', 'A', 'V', 'I', 'R', 'N', 'e', 't', 11, 0, 0x40, 0x02, 0x01, 1, 0, 0x3F, 7}));
  EXPECT_TRUE(std::equal(levels.begin(), levels.end(), packet.begin() + 17));
  const auto view = ParseDmx(packet);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->sequence, 0x0102);
  EXPECT_EQ(view->subUni, 0x3F);
  EXPECT_EQ(view->net, 7);
  EXPECT_EQ(view->levels[0], 255);
}

TEST(TavirNetParsers, RefuseShortOrForeignPackets) {
  const std::array<std::uint8_t, 512> levels{};
  const auto dmx = BuildDmx(0, 0, 0, levels);
  EXPECT_FALSE(ParseDmx(std::span(dmx).first(528)));
  EXPECT_FALSE(ParseDmx(BuildPoll(1)));
  const auto poll = BuildPoll(1);
  EXPECT_FALSE(ParsePoll(std::span(poll).first(12)));
  EXPECT_FALSE(ParsePoll(dmx));
  EXPECT_FALSE(ParsePoll({}));
}

}  // namespace
}  // namespace tavir::tavirnet
