#include "console/core/network/art_net_packets.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace tavir::artnet {
namespace {

std::array<std::uint8_t, kDmxChannels> Ramp() {
  std::array<std::uint8_t, kDmxChannels> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return levels;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

TEST(ArtDmx, IsThe530BytesOfTheProtocol) {
  const auto levels = Ramp();
  const DmxPacket packet = BuildArtDmx({5, 3, 9}, levels);
  ASSERT_EQ(packet.size(), 530u);
  const std::vector<std::uint8_t> header(packet.begin(), packet.begin() + 18);
  EXPECT_EQ(header,
            Bytes({'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 0, 0, 0x39, 5, 0x02, 0x00}));
  EXPECT_TRUE(std::equal(levels.begin(), levels.end(), packet.begin() + 18));
}

TEST(ArtDmx, UniverseWrapsInItsLowFourBitsAndKeepsTheSubNet) {
  struct Case {
    PortAddress address;
    std::uint8_t subUni;
  };
  for (const Case& c :
       {Case{{0, 3, 15}, 0x3F}, Case{{0, 3, 16}, 0x30}, Case{{0, 15, 17}, 0xF1}, Case{{0, 0, 0}, 0x00}}) {
    EXPECT_EQ(BuildArtDmx(c.address, Ramp())[14], c.subUni) << int(c.address.universe);
  }
}

TEST(ArtPollReply, IsThe239BytesOfTheProtocol) {
  std::vector<std::uint8_t> expected(239, 0);
  auto put = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(at));
  };
  auto text = [&](std::size_t at, const std::string& s) { put(at, {s.begin(), s.end()}); };
  text(0, std::string("Art-Net"));
  put(8, {0x00, 0x21});   // OpCode
  put(14, {0x36, 0x19});  // port 6454, low first
  put(16, {0x00, 0x0A});  // firmware version
  put(20, {0x13, 0xF5});  // OEM, high first
  put(23, {0xE0});        // Status1
  text(26, "TAVIRSoft");
  text(44, "www.tavir-lighting.example:TAVIRSoft");
  text(108, "#0001 [00042] TAVIRSoft Ready");
  put(172, {0, 4});
  put(174, {0xC0, 0xC0, 0xC0, 0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0, 1, 2, 3, 0, 1, 2, 3});
  put(212, {0xC0});  // Status2
  const PollReplyPacket packet = BuildArtPollReply(42);
  EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.end()), expected);
}

TEST(ArtPollReply, NodeReportCarriesFiveDigitsOfTheCounter) {
  const PollReplyPacket packet = BuildArtPollReply(123456);
  const std::string report(reinterpret_cast<const char*>(packet.data()) + 108);
  EXPECT_EQ(report, "#0001 [123456] TAVIRSoft Ready");
  EXPECT_EQ(packet[171], 0) << "the node report keeps its closing zero";
}

TEST(ArtNetOpCode, NeedsTheIdAndBothOpCodeBytes) {
  const auto dmx = BuildArtDmx({}, Ramp());
  EXPECT_EQ(OpCodeOf(dmx), kOpDmx);
  EXPECT_EQ(OpCodeOf(BuildArtPoll()), kOpPoll);
  for (std::size_t size = 0; size < 10; ++size) {
    EXPECT_FALSE(OpCodeOf(std::span(dmx).first(size))) << size;
  }
  auto wrongId = dmx;
  wrongId[7] = ' ';
  EXPECT_FALSE(OpCodeOf(wrongId));
}

TEST(ArtDmxParser, TakesLengthBoundedByTheBytesReceived) {
  struct Case {
    std::size_t received;  // bytes of the packet that arrived
    int length;            // its Length field
    std::size_t levels;    // levels the parser hands out
  };
  for (const Case& c : {Case{530, 512, 512}, Case{530, 24, 24}, Case{118, 512, 100}, Case{18, 512, 0},
                        Case{530, 0xFFFF, 512}, Case{600, 600, 512}, Case{20, 0, 0}}) {
    std::vector<std::uint8_t> bytes(c.received, 0x55);
    const auto full = BuildArtDmx({1, 2, 3}, Ramp());
    std::copy_n(full.begin(), std::min<std::size_t>(18, c.received), bytes.begin());
    bytes[16] = static_cast<std::uint8_t>(c.length >> 8);
    bytes[17] = static_cast<std::uint8_t>(c.length & 0xFF);
    const auto view = ParseArtDmx(bytes);
    ASSERT_TRUE(view) << c.received;
    EXPECT_EQ(view->levels.size(), c.levels) << c.received << " " << c.length;
    EXPECT_EQ(view->net, 1);
    EXPECT_EQ(view->subUni, 0x23);
  }
}

TEST(ArtDmxParser, RefusesShortHeadersAndOtherOpCodes) {
  const auto full = BuildArtDmx({}, Ramp());
  EXPECT_FALSE(ParseArtDmx(std::span(full).first(17)));
  EXPECT_FALSE(ParseArtDmx(BuildArtPollReply(0)));
  EXPECT_FALSE(ParseArtDmx(BuildArtPoll()));
}

}  // namespace
}  // namespace tavir::artnet
