#include "sim/sim_box.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "common/wire_protocol.h"

namespace tavir::sim {
namespace {

using namespace std::chrono;

// Host-side reports, built with the host's encoder, for the box to decode.
Report Command(std::uint8_t command, std::uint16_t mask, std::vector<std::uint8_t> payload = {}) {
  Report r{};
  wire::WriteHeader(r, command, mask);
  EXPECT_TRUE(wire::WritePayload(r, payload));
  return r;
}

class ManualClock {
 public:
  SteadyClock Function() {
    return [this] { return now_; };
  }
  void Advance(steady_clock::duration d) { now_ += d; }

 private:
  steady_clock::time_point now_{};
};

TEST(SimBox, ReassemblesBothUniversesFromScrambledSlices) {
  SimBox box(DefaultIdentity());
  std::vector<std::uint8_t> universes(1024);
  for (std::size_t i = 0; i < universes.size(); ++i) universes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  wire::SliceCursor cursors[2];
  std::uint16_t mask = 0x0F0F;
  for (int pass = 0; pass < 10; ++pass) {
    mask = static_cast<std::uint16_t>(mask * 31 + 0x1235);
    for (int u : {1, 0}) {
      Report r{};
      ASSERT_TRUE(wire::BuildDmxSlice(r, u == 0 ? wire::cmd::kDmxUniverse0 : wire::cmd::kDmxUniverse1,
                                      std::span(universes).subspan(static_cast<std::size_t>(u) * 512, 512),
                                      512, mask, cursors[u]));
      box.HandleHostReport(r);
    }
  }
  const auto state = box.State();
  EXPECT_TRUE(std::equal(universes.begin(), universes.end(), state.received.begin()));
  for (std::size_t i : {std::size_t{0}, std::size_t{511}, std::size_t{512}, std::size_t{1023}}) {
    EXPECT_EQ(box.ReceivedLevel(i), universes[i]) << i;
  }
  EXPECT_EQ(box.ReceivedLevel(1024), 0) << "past the end";
  EXPECT_EQ(state.slices[0], 10u);
  EXPECT_EQ(state.slices[1], 10u);
  EXPECT_EQ(state.completedPasses[0], 1u);
  EXPECT_EQ(state.completedPasses[1], 1u);
  EXPECT_EQ(state.reportsRejected, 0u);
}

TEST(SimBox, RejectsDamagedSlices) {
  struct Case {
    const char* name;
    std::size_t byte;
    std::uint8_t xorWith;
  };
  const Case cases[] = {
      {"first key byte", 8, 0x01},
      {"second key byte", 9, 0x80},
      {"mask copy", 10, 0x10},
      {"count high byte (count > 54)", 7, 0x01},
      {"count low byte (count 55)", 6, 54 ^ 55},
      {"offset high byte (offset >= 512)", 5, 0x20},
  };
  std::vector<std::uint8_t> universe(512, 9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimBox box(DefaultIdentity());
    Report r{};
    wire::SliceCursor cursor;
    ASSERT_TRUE(wire::BuildDmxSlice(r, wire::cmd::kDmxUniverse0, universe, 512, 0x1234, cursor));
    r[c.byte] ^= c.xorWith;
    box.HandleHostReport(r);
    const auto state = box.State();
    EXPECT_EQ(state.reportsRejected, 1u);
    EXPECT_EQ(state.slices[0], 0u);
    EXPECT_TRUE(std::all_of(state.received.begin(), state.received.end(), [](auto b) { return b == 0; }));
  }
  SimBox box(DefaultIdentity());
  box.HandleHostReport(std::vector<std::uint8_t>(64, 0));
  box.HandleHostReport(std::vector<std::uint8_t>(66, 0));
  box.HandleHostReport(std::vector<std::uint8_t>{});
  EXPECT_EQ(box.State().reportsRejected, 3u);
}

// Collects one input frame the way a host would, with the host's parser.
struct HostView {
  std::vector<std::uint8_t> universes = std::vector<std::uint8_t>(1024);
  std::vector<std::uint8_t> types;
  int complete = 0;
};

HostView ReadOneFrame(SimBox& box) {
  HostView view;
  for (int i = 0; i < 100; ++i) {
    bool end = false;
    auto r = box.NextInputReport(&end);
    if (!r) break;
    const auto parsed = wire::ParseBoxReport(*r);
    view.types.push_back((*r)[1]);
    if (parsed.kind == wire::BoxReport::Kind::kDmx) {
      std::copy(parsed.data.begin(), parsed.data.end(),
                view.universes.begin() + parsed.universe * 512 + parsed.offset);
    }
    if (parsed.kind == wire::BoxReport::Kind::kInputComplete) ++view.complete;
    if (end) break;
  }
  return view;
}

TEST(SimBox, InputModeSendsBothUniversesThenTheEndMarker) {
  SimBox box(DefaultIdentity());
  bool end = false;
  EXPECT_FALSE(box.NextInputReport(&end).has_value()) << "nothing is sent in output mode";
  EXPECT_FALSE(box.InInputMode());
  box.HandleHostReport(Command(wire::cmd::kInputMode, 0x4321));
  ASSERT_TRUE(box.State().inputMode);
  EXPECT_TRUE(box.InInputMode());

  const auto first = ReadOneFrame(box);
  ASSERT_EQ(first.types.size(), 19u) << "9 + 9 slices of up to 58 channels and 0xD5";
  EXPECT_EQ(first.complete, 1);
  EXPECT_EQ(first.types.front(), 0xD1);
  EXPECT_EQ(first.types[9], 0x59);
  EXPECT_EQ(first.types.back(), 0xD5);
  for (std::size_t i = 0; i < 512; ++i) {
    ASSERT_EQ(first.universes[i], i & 0xFF);
    ASSERT_EQ(first.universes[512 + i], 255 - (i & 0xFF));
  }
  const auto second = ReadOneFrame(box);
  EXPECT_EQ(second.types.front(), 0x58) << "universe 0 alternates between its two report types";
  EXPECT_EQ(box.State().inputFramesSent, 2u);

  box.HandleHostReport(Command(wire::cmd::kOutputMode, 0x1111));
  EXPECT_FALSE(box.State().inputMode);
  EXPECT_FALSE(box.InInputMode());
  EXPECT_FALSE(box.NextInputReport(&end).has_value());
}

TEST(SimBox, InputPatterns) {
  struct Case {
    const char* text;
    std::uint64_t frame;
    std::size_t channel;
    std::uint8_t u0, u1;
  };
  const Case cases[] = {
      {"ramp", 5, 300, 300 & 0xFF, 255 - (300 & 0xFF)},
      {"chase", 7, 7, 255, 0},
      {"chase", 7, 8, 0, 0},
      {"chase", 7, 504, 0, 255},
      {"count", 300, 17, 300 & 0xFF, static_cast<std::uint8_t>(~(300 & 0xFF))},
      {"constant:42", 1, 511, 42, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto pattern = ParseInputPattern(c.text);
    ASSERT_TRUE(pattern.has_value());
    std::array<std::uint8_t, 1024> frame{};
    FillInputFrame(*pattern, c.frame, frame);
    EXPECT_EQ(frame[c.channel], c.u0);
    EXPECT_EQ(frame[512 + c.channel], c.u1);
  }
  for (const char* bad : {"", "ramps", "constant:", "constant:256", "constant:-1", "constant:1x"}) {
    EXPECT_FALSE(ParseInputPattern(bad).has_value()) << bad;
  }
}

TEST(SimBox, StoresTheSceneWithTimesAndMode) {
  SimBox box(DefaultIdentity());
  std::vector<std::uint8_t> universe(512, 77);
  wire::SliceCursor cursor;
  Report slice{};
  ASSERT_TRUE(wire::BuildDmxSlice(slice, wire::cmd::kDmxUniverse0, universe, 512, 0x2222, cursor));
  box.HandleHostReport(slice);
  box.HandleHostReport(
      Command(wire::cmd::kSaveScene, 0x5A5A, {'S', 'A', 'V', 'E', 'D', 'M', 'X', 0x2C, 0x01, 50, 0, 1}));
  auto state = box.State();
  ASSERT_TRUE(state.scene.has_value());
  EXPECT_EQ(state.scene->fade, 300);
  EXPECT_EQ(state.scene->hold, 50);
  EXPECT_EQ(state.scene->mode, 1);
  EXPECT_EQ(state.scene->levels[53], 77);
  EXPECT_EQ(state.scene->levels[54], 0);
  EXPECT_EQ(state.restarts, 1u);

  box.HandleHostReport(
      Command(wire::cmd::kSaveScene, 0x5A5A, {'S', 'A', 'V', 'E', 'D', 'M', 'X', 1, 0, 1, 0, 3}));
  box.HandleHostReport(
      Command(wire::cmd::kSaveScene, 0x5A5A, {'S', 'A', 'V', 'E', 'X', 'M', 'X', 1, 0, 1, 0, 0}));
  state = box.State();
  EXPECT_EQ(state.scene->fade, 300) << "a bad mode or tag stores nothing";
  EXPECT_EQ(state.restarts, 1u);
}

std::optional<std::vector<std::uint8_t>> WirelessReply(SimBox& box) {
  box.HandleHostReport(Command(wire::cmd::kWirelessQuery, 0x0102));
  auto r = box.TakeReply();
  if (!r) return std::nullopt;
  const auto parsed = wire::ParseBoxReport(*r);
  if (parsed.kind != wire::BoxReport::Kind::kWireless) return std::nullopt;
  return std::vector<std::uint8_t>(parsed.data.begin(), parsed.data.end());
}

// Radio on, reserved, manual channel, id 0, channel index 50, 1M, full power, working, pairing
// password 3857190463, sum.
const std::vector<std::uint8_t> kFactoryReply{
    1, 0,  1,  0,  50, 1,  3,
    1, 38, 57, 19, 4,  63, static_cast<std::uint8_t>(1 + 1 + 50 + 1 + 3 + 1 + 38 + 57 + 19 + 4 + 63)};

TEST(SimBox, KeepsWirelessParametersAndAnswersWithACorrectSum) {
  SimBox box(DefaultIdentity());
  EXPECT_EQ(WirelessReply(box), kFactoryReply) << "a new box has its factory settings";
  std::vector<std::uint8_t> all{1, 0, 1, 4, 80, 2, 1, 12, 34, 56, 78, 90};
  all.push_back(wire::Sum8(all));
  box.HandleHostReport(Command(wire::cmd::kWirelessWriteAll, 0x3333, all));
  auto reply = WirelessReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{
                        1, 0, 1, 4, 80, 2, 1, 1, 12, 34, 56, 78, 90,
                        static_cast<std::uint8_t>(1 + 1 + 4 + 80 + 2 + 1 + 1 + 12 + 34 + 56 + 78 + 90)}));
  EXPECT_TRUE(wire::WirelessReplySumOk(*reply));

  // Single settings: good ones change the value, a wrong complement or range does not.
  struct Step {
    std::uint8_t command;
    std::vector<std::uint8_t> payload;
    std::size_t index;
    std::uint8_t expected;
  };
  const Step steps[] = {
      {wire::cmd::kWirelessChannel, {100, 155}, 4, 100},
      {wire::cmd::kWirelessChannel, {120, 120}, 4, 100},
      {wire::cmd::kWirelessChannel, {126, 129}, 4, 100},
      {wire::cmd::kWirelessRate, {0, 255}, 5, 0},
      {wire::cmd::kWirelessPower, {3, 252}, 6, 3},
      {wire::cmd::kWirelessPower, {4, 251}, 6, 3},
      {wire::cmd::kWirelessDeviceId, {16, 239}, 3, 16},
      {wire::cmd::kWirelessHopping, {}, 2, 0},
      {wire::cmd::kWirelessManual, {}, 2, 1},
      {wire::cmd::kWirelessOff, {}, 0, 0},
      {wire::cmd::kWirelessOn, {}, 0, 1},
      {wire::cmd::kWirelessPassword, {1, 2, 3, 4, 5, 15}, 8, 1},
      {wire::cmd::kWirelessPassword, {9, 9, 9, 9, 9, 0}, 8, 1},
  };
  for (const auto& s : steps) {
    box.HandleHostReport(Command(s.command, 0x7777, s.payload));
    reply = WirelessReply(box);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)[s.index], s.expected) << "command " << int(s.command);
    EXPECT_TRUE(wire::WirelessReplySumOk(*reply));
  }
  box.HandleHostReport(Command(wire::cmd::kWirelessFactory, 0x7777));
  EXPECT_EQ(WirelessReply(box), kFactoryReply);

  box.SetFaults({.badWirelessSum = true});
  reply = WirelessReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_FALSE(wire::WirelessReplySumOk(*reply));
}

std::optional<std::vector<std::uint8_t>> ClockReply(SimBox& box) {
  box.HandleHostReport(Command(wire::cmd::kClockQuery, 0x0203));
  auto r = box.TakeReply();
  if (!r) return std::nullopt;
  const auto parsed = wire::ParseBoxReport(*r);
  if (parsed.kind != wire::BoxReport::Kind::kClock) return std::nullopt;
  return std::vector<std::uint8_t>(parsed.data.begin(), parsed.data.end());
}

TEST(SimBox, ClockRunsAndIsSetCorrectedAndReset) {
  ManualClock clock;
  SimBox box(DefaultIdentity(), {}, clock.Function());
  box.HandleHostReport(Command(wire::cmd::kClockSet, 0x1357, {'R', 'T', 'C', 24, 2, 29, 23, 59, 58, 0}));
  clock.Advance(seconds(3));
  auto reply = ClockReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{24, 3, 1, 5, 0, 0, 1, 0, 0, 0})) << "2024-03-01 is a Friday";

  box.HandleHostReport(Command(wire::cmd::kClockSet, 0x1357, {'R', 'T', 'C', 23, 2, 29, 10, 0, 0, 0}));
  box.HandleHostReport(Command(wire::cmd::kClockSet, 0x1357, {'X', 'T', 'C', 30, 1, 1, 10, 0, 0, 0}));
  reply = ClockReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply)[0], 24) << "29 February 2023 and a missing tag are refused";

  box.HandleHostReport(Command(wire::cmd::kClockCorrection, 0x1357, {'R', 'T', 'C', 1, 0x2C, 0x01}));
  reply = ClockReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply)[7], 255) << "300 does not fit the byte";
  EXPECT_EQ((*reply)[8] | ((*reply)[9] << 8), 300);
  box.HandleHostReport(Command(wire::cmd::kClockCorrection, 0x1357, {'R', 'T', 'C', 1, 0x2D, 0x01}));
  EXPECT_EQ(box.State().clockCorrection, 300) << "301 is refused";

  box.HandleHostReport(Command(wire::cmd::kClockReset, 0x1357, {0x55}));
  reply = ClockReply(box);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{0, 1, 1, 6, 0, 0, 0, 0, 0, 0})) << "2000-01-01, a Saturday";
  EXPECT_EQ(box.State().clockResets, 1u);

  box.SetFaults({.clockWithoutTag = true});
  box.HandleHostReport(Command(wire::cmd::kClockQuery, 0x0203));
  auto raw = box.TakeReply();
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(wire::ParseBoxReport(*raw).kind, wire::BoxReport::Kind::kClockWithoutTag);
}

TEST(SimBox, RecordsWatchdogModesAndAnswersA6) {
  const BoxIdentity identity{"TAVIR Lighting", "Vx-USBDMX-2.4G", "SER-0001", 0x0305};
  SimBox box(identity);
  box.HandleHostReport(Command(wire::cmd::kWatchdogOn, 0xAAAA));
  box.HandleHostReport(Command(wire::cmd::kWatchdogWin8, 0xAAAB));
  std::vector<std::uint8_t> a5(25);
  std::iota(a5.begin(), a5.end(), std::uint8_t{1});
  box.HandleHostReport(Command(wire::cmd::kA5, 0xAAAC, a5));
  box.HandleHostReport(Command(wire::cmd::kA6, 0xAAAD));
  const auto state = box.State();
  EXPECT_EQ(state.watchdogCommands, 2u);
  EXPECT_EQ(state.lastWatchdogCommand, wire::cmd::kWatchdogWin8);
  EXPECT_EQ(state.a5Payload[24], 25);
  ASSERT_EQ(state.commands.size(), 4u);
  EXPECT_EQ(state.commands[0].command, wire::cmd::kWatchdogOn);
  EXPECT_EQ(state.commands[0].frameMask, 0xAAAA);

  auto r = box.TakeReply();
  ASSERT_TRUE(r.has_value());
  const auto parsed = wire::ParseBoxReport(*r);
  ASSERT_EQ(parsed.kind, wire::BoxReport::Kind::kA6);
  EXPECT_EQ(std::string(parsed.data.begin(), parsed.data.begin() + 14), "Vx-USBDMX-2.4G");
  EXPECT_EQ(parsed.data[14], 0x05);
  EXPECT_EQ(parsed.data[15], 0x03);
  EXPECT_EQ(parsed.data[16], 4) << "reports taken so far";
}

}  // namespace
}  // namespace tavir::sim
