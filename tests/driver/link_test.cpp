// The exported functions against simulated boxes: streaming, hard commands, replies, input mode,
// plug and unplug, hostile reports.

#include <dirent.h>

#include <array>
#include <numeric>

#include "common/ansi_codec.h"
#include "common/maker_identity.h"
#include "common/wire_protocol.h"
#include "tests/driver/driver_fixture.h"

namespace tavir::vxusbdmx::testing {
namespace {

std::array<std::uint8_t, 512> Levels(int seed) {
  std::array<std::uint8_t, 512> u{};
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<std::uint8_t>(i * seed + 7);
  return u;
}

using Buffer = std::array<std::uint8_t, 1024>;

// How many reports from `from` on keep the steady two-universe slice pattern.
std::size_t SteadyRun(const std::vector<Report>& reports, std::size_t from) {
  if (from + 1 >= reports.size()) return 0;
  int expected[2] = {SliceOffset(reports[from + 1]), SliceOffset(reports[from])};
  std::size_t i = from;
  for (; i + 1 < reports.size(); i += 2) {
    const auto& a = reports[i];
    const auto& b = reports[i + 1];
    if (CommandOf(a) != wire::cmd::kDmxUniverse1 || CommandOf(b) != wire::cmd::kDmxUniverse0) break;
    if (MaskOf(a) != MaskOf(b)) break;
    if (i + 2 < reports.size() && MaskOf(reports[i + 2]) == MaskOf(a)) break;
    bool slicesInOrder = true;
    for (int u = 0; u < 2; ++u) {
      const auto& r = u == 0 ? b : a;
      slicesInOrder =
          slicesInOrder && SliceOffset(r) == expected[u] && SliceCount(r) == (expected[u] == 486 ? 26 : 54);
      expected[u] = (expected[u] + SliceCount(r)) % 512;
    }
    if (!slicesInOrder) break;
  }
  return i - from;
}

TEST_F(DriverTest, WithoutABoxCommandsAnswerTwoAndTheBuffersStillChange) {
  ASSERT_EQ(OpenDevice(), 1) << "an empty folder is an empty device list, not a failure";
  EXPECT_EQ(GetUsbStatus(), 0);
  Buffer buffer{};
  buffer[0] = 1;
  for (int code : {4,  5,  6,  7,   8,   21,  23,  24,  30,  31,  32,  40,  41,
                   50, 51, 60, 100, 101, 111, 112, 121, 201, 202, 203, 303, 9999}) {
    EXPECT_EQ(HardCommand(buffer.data(), 1, code), 2) << "code " << code;
  }
  EXPECT_EQ(HardCommand(buffer.data(), 0, 1111), 2);
  EXPECT_TRUE(std::equal(kMakerIdentityDigits.begin(), kMakerIdentityDigits.end(), buffer.begin()));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 11, [](auto d) { return d <= 9; }));

  const auto ramp = Levels(3);
  std::array<std::uint8_t, 512> out{};
  EXPECT_EQ(SetDmxBlock(ramp.data(), 0, 512), 0);
  GetDmxUx(0, out.data());
  EXPECT_EQ(out, ramp);
  const auto other = Levels(5);
  EXPECT_EQ(SetDmxBlock(other.data(), 100, 500), 600) << "start + end > 512 is refused";
  EXPECT_EQ(SetDmxBlock(other.data(), -1, 5), 4);
  GetDmxUx(0, out.data());
  EXPECT_EQ(out, ramp);
  EXPECT_EQ(SetDmxBlock(other.data(), 10, 20), 0);
  GetDmxUx(0, out.data());
  EXPECT_EQ(out[9], ramp[9]);
  EXPECT_EQ(out[10], other[10]) << "data is indexed by absolute channel";
  EXPECT_EQ(out[19], other[19]);
  EXPECT_EQ(out[20], ramp[20]);

  std::array<std::uint8_t, 512> block{};
  block.fill(0xEE);
  GetDmxBlock(block.data(), 10, 10);
  GetDmxBlock(block.data(), 500, 20);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto b) { return b == 0xEE; })) << "refused reads";
  GetDmxBlock(block.data(), 5, 12);
  EXPECT_EQ(block[4], 0xEE);
  EXPECT_EQ(block[5], ramp[5]);
  EXPECT_EQ(block[11], other[11]);
  EXPECT_EQ(block[12], 0xEE);

  EXPECT_EQ(SetDmxUx(1, other.data()), 1) << "universe 1 is not enabled";
  EXPECT_EQ(SetDmxUx(2, other.data()), 2);
  EXPECT_EQ(SetDmxUxAll(1, 33), 0) << "filling universe 1 works even while it is not enabled";
  EXPECT_EQ(SetDmxUxAll(2, 33), 2);
  SetChData(600, 7);
  SetChData(0, 9);
  SetChData(1025, 9);
  SetChData(3, 0x1FF);
  GetDmxUx(1, out.data());
  EXPECT_EQ(out[87], 7) << "channel 600 is universe 1 channel 88";
  EXPECT_EQ(out[86], 33);
  EXPECT_EQ(out[511], 33);
  GetDmxUx(0, out.data());
  EXPECT_EQ(out[2], 0xFF) << "the low byte of the level";
  SetDmxAll(5, 0);
  GetDmxUx(0, out.data());
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == 5; }));
  GetDmxUx(1, out.data());
  EXPECT_EQ(out[0], 33) << "universe 1 is only filled when enabled";

  EXPECT_EQ(DisplayDllVerAbout(), 1);
}

TEST_F(DriverTest, MissingFolderMeansTheDeviceListCannotBeObtained) {
  ::setenv(kSimDirVariable, (dir_.path() / "absent").c_str(), 1);
  EXPECT_EQ(OpenDevice(), 0);
  EXPECT_EQ(GetUsbStatus(), 0);
}

TEST_F(DriverTest, StreamsBothUniversesInSlicesWithAChangingMask) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(GetUsbStatus(), 1);
  EXPECT_EQ(HardCommand(nullptr, 1, 60), 2);
  const auto u0 = Levels(3);
  const auto u1 = Levels(11);
  EXPECT_EQ(SetDmxUx(0, u0.data()), 0);
  EXPECT_EQ(SetDmxUx(1, u1.data()), 0) << "enabled by hard command 60";
  ASSERT_TRUE(WaitFor([&] {
    const auto state = BoxAt(box).State();
    return std::equal(u0.begin(), u0.end(), state.received.begin()) &&
           std::equal(u1.begin(), u1.end(), state.received.begin() + 512) && state.completedPasses[1] >= 8;
  })) << "the box reassembles both universes";

  const auto reports = LogAt(box).Snapshot();
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(CommandOf(reports[0]), wire::cmd::kOutputMode);
  EXPECT_EQ(CommandOf(reports[1]), wire::cmd::kOutputMode) << "0xDA goes out twice at start";
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_TRUE(CommandOf(reports[2]) == wire::cmd::kDmxUniverse0 ||
              CommandOf(reports[2]) == wire::cmd::kDmxUniverse1)
      << "then DMX slices";

  // Steady streaming: one 0x51 slice then one 0xD0 slice per pass under the same mask, a new mask
  // every pass, and each universe walked in nine slices of 54 and one of 26. A slice write that
  // times out is dropped, as it would be with a slow box (the box here shares a loaded machine, most
  // of all under the sanitizers), so the pattern is checked on the longest stretch without a drop.
  std::size_t longest = 0;
  for (std::size_t from = 3; from < reports.size(); ++from) {
    if (CommandOf(reports[from]) == wire::cmd::kDmxUniverse1)
      longest = std::max(longest, SteadyRun(reports, from));
  }
  EXPECT_GE(longest, 40u) << "no stretch of two whole passes keeps the slice pattern";
}

struct CommandCase {
  int code;
  int param;
  std::vector<std::uint8_t> buffer;
  std::uint8_t command;
  std::vector<std::uint8_t> payload;
};

TEST_F(DriverTest, CommandModeSendsEachCommandWithItsPayload) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 20; }));
  EXPECT_EQ(HardCommand(nullptr, 0, 100), 2);

  std::vector<std::uint8_t> all{1, 0, 1, 4, 80, 2, 1, 12, 34, 56, 78, 90};
  all.push_back(wire::Sum8(all));
  std::vector<std::uint8_t> a5(25);
  std::iota(a5.begin(), a5.end(), std::uint8_t{40});
  const CommandCase cases[] = {
      {50, 0, {}, 0xB0, {}},
      {51, 0, {}, 0xBF, {}},
      {102, 0, {}, 0x60, {}},
      {103, 0, {}, 0x61, {}},
      {104, 0, {}, 0x62, {}},
      {105, 0, {}, 0x63, {}},
      {106, 0, all, 0x64, all},
      {107, 100, {}, 0x65, {100, 155}},
      {108, 2, {}, 0x66, {2, 253}},
      {109, 3, {}, 0x67, {3, 252}},
      {110, 0, {12, 34, 56, 78, 90}, 0x68, {12, 34, 56, 78, 90, 14}},
      {113, 0, {}, 0x6B, {}},
      {114, 0, {}, 0x6C, {}},
      {120, 16, {}, 0x6D, {16, 239}},
      {121, 0, {}, 0x6E, {}},
      {168, 0, {}, 0x6F, {}},
      {106, 0, all, 0x64, all},
      {201, 0, {24, 6, 15, 13, 14, 15, 0}, 0xAA, {'R', 'T', 'C', 24, 6, 15, 13, 14, 15, 0}},
      {204, 0, {1, 0x2C, 0x01}, 0xAC, {'R', 'T', 'C', 1, 0x2C, 0x01}},
      {301, 0, a5, 0xA5, a5},
      {111, 0, {}, 0x69, {}},
      {202, 0, {}, 0xAB, {}},
      {302, 0, {}, 0xA6, {}},
      {205, 0, {}, 0xAF, {0x55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("hard command " + std::to_string(c.code));
    const auto before = BoxAt(box).State().commands.size();
    Buffer buffer{};
    std::copy(c.buffer.begin(), c.buffer.end(), buffer.begin());
    EXPECT_EQ(HardCommand(buffer.data(), c.param, c.code), 2);
    ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().commands.size() > before; }));
    SleepMs(30);
    const auto state = BoxAt(box).State();
    ASSERT_EQ(state.commands.size(), before + 1) << "sent exactly once";
    const auto& got = state.commands[before];
    EXPECT_EQ(got.command, c.command);
    ASSERT_GE(got.payload.size(), c.payload.size());
    EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.end(), got.payload.begin()));
  }
  // A slice already on its way when command mode began may still arrive before the first
  // command; from the first command to the last, only commands reach the box.
  const auto log = LogAt(box).Snapshot();
  const auto isCommand = [](std::uint8_t wanted) {
    return [wanted](const Report& r) { return CommandOf(r) == wanted; };
  };
  const auto first = std::find_if(log.begin(), log.end(), isCommand(0xB0));
  const auto last = std::find_if(log.rbegin(), log.rend(), isCommand(0xAF)).base();
  ASSERT_NE(first, log.end());
  ASSERT_TRUE(first < last);
  EXPECT_EQ(std::count_if(first, last, isCommand(wire::cmd::kDmxUniverse0)) +
                std::count_if(first, last, isCommand(wire::cmd::kDmxUniverse1)),
            0)
      << "no DMX while in command mode";
  EXPECT_EQ(last - first, static_cast<std::ptrdiff_t>(std::size(cases)));
  const auto state = BoxAt(box).State();
  const auto slicesInCommandMode = state.slices[0];
  EXPECT_EQ(state.wireless.channel, 80) << "the last 0x64 rewrote every setting";
  EXPECT_EQ(state.wireless.deviceId, 4);
  EXPECT_EQ(state.watchdogCommands, 2u);
  EXPECT_EQ(state.clockCorrection, 0) << "0xAF came last and resets the clock module";
  EXPECT_EQ(state.clockResets, 1u);
  EXPECT_EQ(state.a5Payload[0], 40);

  EXPECT_EQ(HardCommand(nullptr, 0, 101), 2);
  EXPECT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > slicesInCommandMode + 10; }))
      << "streaming resumes after command mode";
}

TEST_F(DriverTest, ModeSceneAndStreamCommandsOutsideCommandMode) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  EXPECT_EQ(HardCommand(nullptr, 0, 21), 1);

  Buffer buffer{};
  buffer[0] = 3;
  EXPECT_EQ(HardCommand(buffer.data(), 0, 6), 2) << "change mode 3 does not exist";
  const std::uint8_t scene[] = {1, 0x01, 0x2C, 0x00, 0x32};
  std::copy(std::begin(scene), std::end(scene), buffer.begin());
  const auto u0 = Levels(9);
  SetDmxUx(0, u0.data());
  ASSERT_TRUE(WaitFor([&] { return std::equal(u0.begin(), u0.end(), BoxAt(box).State().received.begin()); }));
  EXPECT_EQ(HardCommand(buffer.data(), 0, 6), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().scene.has_value(); }));
  const auto slicesAfterScene = BoxAt(box).State().slices[0];
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > slicesAfterScene + 10; }))
      << "streaming resumes after the scene";
  auto state = BoxAt(box).State();
  EXPECT_EQ(state.commandCounts[wire::cmd::kSaveScene], 1u) << "the scene report goes out once";
  EXPECT_EQ(state.scene->fade, 300);
  EXPECT_EQ(state.scene->hold, 50);
  EXPECT_EQ(state.scene->mode, 1);
  EXPECT_TRUE(std::equal(u0.begin(), u0.end(), state.scene->levels.begin()));

  const auto updatesBefore = state.wirelessUpdates;
  EXPECT_EQ(HardCommand(nullptr, 0, 121), 2);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().wirelessUpdates >= updatesBefore + 2; }))
      << "0x6E outside command mode goes out twice";

  EXPECT_EQ(HardCommand(nullptr, 0, 7), 2);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().commandCounts[wire::cmd::kD2] >= 3; }))
      << "0xD2 repeats every pass";
  const auto slices = BoxAt(box).State().slices[0];
  EXPECT_EQ(HardCommand(nullptr, 0, 8), 2);
  EXPECT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > slices + 10; }));

  EXPECT_EQ(HardCommand(nullptr, 0, 5), 1);
  EXPECT_TRUE(WaitFor([&] { return BoxAt(box).State().inputMode; }));
  EXPECT_EQ(HardCommand(nullptr, 0, 21), 0);
  EXPECT_EQ(HardCommand(nullptr, 0, 4), 1);
  EXPECT_TRUE(WaitFor([&] { return !BoxAt(box).State().inputMode; }));
  EXPECT_EQ(HardCommand(nullptr, 0, 21), 1);
}

TEST_F(DriverTest, LeavingInputModeSendsOnlyTheOutputModeCommand) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  // The switch back lands either in the settling pause after 0xDB or in the idle waits after it;
  // in neither may the 0xDB still in the main report go out again.
  for (const int waitMs : {30, 700, 30, 700}) {
    ASSERT_EQ(HardCommand(nullptr, 0, 5), 1);
    ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().inputMode; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    const auto inputCommands = BoxAt(box).State().commandCounts[wire::cmd::kInputMode];
    ASSERT_EQ(HardCommand(nullptr, 0, 4), 1);
    const auto slices = BoxAt(box).State().slices[0];
    ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > slices + 5; }));
    EXPECT_EQ(BoxAt(box).State().commandCounts[wire::cmd::kInputMode], inputCommands)
        << "a 0xDB went out with the switch back after " << waitMs << " ms in input mode";
  }
}

TEST_F(DriverTest, InputModeDeliversTheExternalConsoleUniverses) {
  Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(HardCommand(nullptr, 0, 5), 1);
  ASSERT_TRUE(WaitFor([] { return HardCommand(nullptr, 0, 24) == 512; }))
      << "the box signals a whole universe";
  Buffer u0{}, u1{}, again{};
  EXPECT_EQ(HardCommand(u0.data(), 0, 23), 512);
  EXPECT_EQ(HardCommand(again.data(), 0, 40), 512);
  EXPECT_EQ(HardCommand(u1.data(), 0, 41), 512);
  for (std::size_t i = 0; i < 512; ++i) {
    ASSERT_EQ(u0[i], i & 0xFF) << i;
    ASSERT_EQ(again[i], i & 0xFF) << i;
    ASSERT_EQ(u1[i], 255 - (i & 0xFF)) << i;
  }
  EXPECT_EQ(u0[512], 0) << "only 512 bytes are copied";
}

TEST_F(DriverTest, RepliesAreFetchedOnlyWithGoodChecks) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  ASSERT_EQ(HardCommand(nullptr, 0, 100), 2);
  Buffer buffer{};
  EXPECT_EQ(HardCommand(buffer.data(), 0, 112), 0) << "no reply yet";
  EXPECT_EQ(HardCommand(buffer.data(), 0, 203), 0);
  EXPECT_EQ(HardCommand(buffer.data(), 0, 303), 0);

  std::vector<std::uint8_t> all{1, 0, 1, 7, 99, 1, 2, 11, 22, 33, 44, 55};
  all.push_back(wire::Sum8(all));
  std::copy(all.begin(), all.end(), buffer.begin());
  HardCommand(buffer.data(), 0, 106);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().commandCounts[wire::cmd::kWirelessWriteAll] == 1; }));
  HardCommand(nullptr, 0, 111);
  ASSERT_TRUE(WaitFor([&] { return HardCommand(buffer.data(), 0, 112) == 1; }));
  const std::vector<std::uint8_t> expected{1, 0, 1, 7, 99, 1, 2, 1, 11, 22, 33, 44, 55};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
  EXPECT_EQ(buffer[13], wire::Sum8(expected));

  BoxAt(box).SetFaults({.badWirelessSum = true});
  HardCommand(nullptr, 0, 111);
  ASSERT_TRUE(WaitFor(
      [&] { return BoxAt(box).TakeReply() == std::nullopt && BoxAt(box).State().commandCounts[0x69] == 2; }));
  SleepMs(200);
  EXPECT_EQ(HardCommand(buffer.data(), 0, 112), 0) << "a reply with a wrong sum counts as absent";

  HardCommand(nullptr, 0, 202);
  ASSERT_TRUE(WaitFor([&] { return HardCommand(buffer.data(), 0, 203) == 1; }));
  const auto clock = BoxAt(box).Clock();
  EXPECT_EQ(buffer[0], clock.year - 2000);
  EXPECT_EQ(buffer[1], clock.month);
  EXPECT_EQ(buffer[3], clock.weekday);
  // A clock report without "RTC" makes the host forget the reply it had.
  std::vector<std::uint8_t> untagged(65, 0);
  untagged[1] = 0xAB;
  boxes_[box].server->SendRaw(untagged);
  EXPECT_TRUE(WaitFor([&] { return HardCommand(buffer.data(), 0, 203) == 0; }));

  HardCommand(nullptr, 0, 302);
  ASSERT_TRUE(WaitFor([&] { return HardCommand(buffer.data(), 0, 303) == 1; }));
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 12), "HALDOR-1024T");
  EXPECT_EQ(HardCommand(nullptr, 0, 101), 2);
}

std::vector<std::uint8_t> InputReport(std::uint8_t type, int offset, int count, std::uint8_t first) {
  std::vector<std::uint8_t> r(65, 0);
  r[1] = type;
  r[4] = static_cast<std::uint8_t>(offset & 0xFF);
  r[5] = static_cast<std::uint8_t>(offset >> 8);
  r[6] = static_cast<std::uint8_t>(count);
  for (std::size_t i = 7; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(first + (i - 7));
  return r;
}

TEST_F(DriverTest, HostileReportsAreIgnored) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(HardCommand(nullptr, 0, 100), 2) << "the input thread reads in command mode";
  auto& server = *boxes_[box].server;
  server.SendRaw(InputReport(0xD1, 512, 5, 0x11));
  server.SendRaw(InputReport(0xD1, 0xFFFF, 5, 0x12));
  server.SendRaw(InputReport(0x58, 0, 0, 0x13));
  server.SendRaw(InputReport(0x59, 0, 59, 0x14));
  server.SendRaw(InputReport(0xD1, 0, 255, 0x15));
  server.SendRaw(std::vector<std::uint8_t>{0, 0xD1, 0, 0, 0, 0, 5, 1, 2});  // short read
  auto longer = InputReport(0xD1, 0, 5, 0x16);
  longer.resize(80, 0x16);
  server.SendRaw(longer);
  server.SendRaw(InputReport(0x42, 0, 5, 0x17));
  std::vector<std::uint8_t> shortEnd(64, 0);
  shortEnd[1] = 0xD5;
  server.SendRaw(shortEnd);
  server.SendRaw(std::vector<std::uint8_t>{});
  server.SendRaw(InputReport(0xD1, 500, 58, 1));
  server.SendRaw(InputReport(0x59, 0, 3, 200));
  Buffer u0{}, u1{};
  ASSERT_TRUE(WaitFor([&] {
    HardCommand(u1.data(), 0, 41);
    return u1[0] == 200 && u1[2] == 202;
  }));
  EXPECT_EQ(u1[3], 0);
  HardCommand(u0.data(), 0, 23);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(u0[i], 0) << "channel " << i << " was touched by a bad report";
  for (int i = 500; i < 512; ++i) EXPECT_EQ(u0[i], i - 499) << "the report at 500 fills up to 511";
  EXPECT_EQ(HardCommand(nullptr, 0, 24), 0) << "a short 0xD5 is no end marker";
  EXPECT_EQ(GetUsbStatus(), 1);
}

TEST_F(DriverTest, TheRememberedBoxComesBackAndOthersNeedOpenDevice) {
  const auto a = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(GetUsbStatus(), 1);
  const auto b = Plug("b");
  SleepMs(300);
  EXPECT_EQ(GetUsbStatus(), 1);
  EXPECT_EQ(LogAt(b).Size(), 0u) << "a box plugged later is left alone";

  Unplug(a);
  ASSERT_TRUE(WaitConnected(false));
  const auto a2 = Plug("a");
  ASSERT_TRUE(WaitConnected(true)) << "the remembered box is reopened when it comes back";
  EXPECT_TRUE(WaitFor([&] { return BoxAt(a2).State().slices[0] > 10; })) << "and streaming resumes";
  EXPECT_EQ(LogAt(b).Size(), 0u);

  Unplug(a2);
  ASSERT_TRUE(WaitConnected(false));
  Plug("c");
  SleepMs(300);
  EXPECT_EQ(GetUsbStatus(), 0) << "another box does not replace the remembered one";
  ASSERT_EQ(OpenDevice(), 1);
  EXPECT_EQ(GetUsbStatus(), 1);
  EXPECT_TRUE(WaitFor([&] { return BoxAt(b).State().slices[0] > 10; })) << "OpenDevice takes the first box";
}

TEST_F(DriverTest, AForeignManufacturerFirstInTheWalkStopsDiscovery) {
  auto foreign = sim::DefaultIdentity();
  foreign.manufacturer = "Other Maker Ltd";
  const auto first = Plug("a", foreign);
  const auto second = Plug("b");
  ASSERT_EQ(OpenDevice(), 1);
  EXPECT_EQ(GetUsbStatus(), 0);
  Buffer buffer{};
  EXPECT_EQ(HardCommand(buffer.data(), 0, 30), 2);
  SleepMs(100);
  EXPECT_EQ(LogAt(second).Size(), 0u);
  CloseDevice();
  Link().ResetForTesting();
  Unplug(first);
  ASSERT_EQ(OpenDevice(), 1);
  EXPECT_EQ(GetUsbStatus(), 1);
}

TEST_F(DriverTest, EveryMakerManufacturerStringIsAccepted) {
  for (std::size_t i = 0; i < kBoxManufacturers.size(); ++i) {
    auto identity = sim::DefaultIdentity();
    identity.manufacturer = std::string(kBoxManufacturers[i]);
    const auto box = Plug("m" + std::to_string(i), identity);
    EXPECT_EQ(OpenDevice(), 1);
    EXPECT_EQ(GetUsbStatus(), 1) << kBoxManufacturers[i];
    CloseDevice();
    Link().ResetForTesting();
    Unplug(box);
  }
}

TEST_F(DriverTest, IdentityCommands) {
  struct Case {
    sim::BoxIdentity identity;
    int product, serial, version;
  };
  const Case cases[] = {
      {{"TAVIR Lighting", "HALDOR-1024T", "HD1024T-000001", 0x0102}, 12, 14, 0x0102},
      {{"TAVIR Lighting", "Vx-A", "12345", 0x0001}, -1, -1, -1},
      {{"TAVIR Lighting", "Vx-USBDMX-2.4G", "123456", 0x0002}, 14, 6, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identity.product);
    const auto box = Plug("id" + std::to_string(n++), c.identity);
    ASSERT_EQ(OpenDevice(), 1);
    ASSERT_EQ(GetUsbStatus(), 1);
    Buffer buffer{};
    EXPECT_EQ(HardCommand(buffer.data(), 0, 30), c.product);
    EXPECT_EQ(buffer[0], c.identity.product.size());
    EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]), c.identity.product);
    EXPECT_EQ(buffer[1 + buffer[0]], 0) << "no terminator is written";
    EXPECT_EQ(HardCommand(buffer.data(), 0, 31), c.serial);
    EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]), c.identity.serial);
    EXPECT_EQ(HardCommand(buffer.data(), 0, 32), c.version);
    CloseDevice();
    Link().ResetForTesting();
    Unplug(box);
  }
  // Product strings reach the caller in the ANSI code page.
  const std::string chinese = "灯光控台DMX-1024";
  const auto box = Plug("zh", {"TAVIR Lighting", chinese, "SN-000001", 0x0100});
  ASSERT_EQ(OpenDevice(), 1);
  Buffer buffer{};
  const std::string ansi = Utf8ToAnsi(chinese);
  EXPECT_EQ(HardCommand(buffer.data(), 0, 30), static_cast<int>(ansi.size()));
  EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]), ansi);
  Unplug(box);
}

int CountEntries(const char* folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

TEST_F(DriverTest, OpenAndCloseAHundredTimesLeavesNothingBehind) {
  const auto box = Plug("a");
  // One round first, so that one-time set-up does not count.
  ASSERT_EQ(OpenDevice(), 1);
  CloseDevice();
  const int threads = CountEntries("/proc/self/task");
  ASSERT_TRUE(WaitFor([&] { return boxes_[box].server->Connections() == 0; }));
  const int fds = CountEntries("/proc/self/fd");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(OpenDevice(), 1);
    ASSERT_EQ(GetUsbStatus(), 1);
    CloseDevice();
    ASSERT_EQ(GetUsbStatus(), 0);
  }
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_TRUE(WaitFor([&] { return boxes_[box].server->Connections() == 0; })) << "every connection closed";
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
}

}  // namespace
}  // namespace tavir::vxusbdmx::testing
