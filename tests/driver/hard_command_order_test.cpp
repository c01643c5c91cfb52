// Hard commands given one right after another all reach the box, in order; a caller learns whether
// the box took its command; commands that cannot go out are dropped without stopping the stream.

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "common/wire_protocol.h"
#include "tests/driver/driver_fixture.h"

namespace tavir::vxusbdmx::testing {
namespace {

using Buffer = std::array<std::uint8_t, 1024>;

std::vector<std::uint8_t> CommandsOf(const sim::BoxState& state, std::initializer_list<std::uint8_t> wanted) {
  std::vector<std::uint8_t> out;
  for (const auto& c : state.commands) {
    if (std::find(wanted.begin(), wanted.end(), c.command) != wanted.end()) out.push_back(c.command);
  }
  return out;
}

TEST_F(DriverTest, ASettingFollowedAtOnceByAClockRequestReachesTheBoxBeforeIt) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  ASSERT_EQ(HardCommand(nullptr, 0, 100), 2);
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) {
    Buffer time{};
    const std::array<std::uint8_t, 7> set{30, 1, 2, 3, 4, static_cast<std::uint8_t>(i), 0};
    std::copy(set.begin(), set.end(), time.begin());
    EXPECT_EQ(HardCommand(time.data(), 0, 201), 2) << "the box took setting " << i;
    EXPECT_EQ(HardCommand(nullptr, 0, 202), 2);
  }
  ASSERT_EQ(HardCommand(nullptr, 0, 101), 2);
  const auto state = BoxAt(box).State();
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < kRounds; ++i)
    expected.insert(expected.end(), {wire::cmd::kClockSet, wire::cmd::kClockQuery});
  EXPECT_EQ(CommandsOf(state, {wire::cmd::kClockSet, wire::cmd::kClockQuery}), expected)
      << "no setting was replaced by the request after it";
  std::vector<std::uint8_t> seconds;
  for (const auto& c : state.commands) {
    if (c.command == wire::cmd::kClockSet) seconds.push_back(c.payload[8]);
  }
  ASSERT_EQ(seconds.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i)
    EXPECT_EQ(seconds[static_cast<std::size_t>(i)], i) << "each with its own payload";
}

TEST_F(DriverTest, CommandsFromSeveralThreadsAtOnceAllGoOutEachWithItsPayload) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  ASSERT_EQ(HardCommand(nullptr, 0, 100), 2);
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) HardCommand(nullptr, t * kEach + i, 107);  // channel = param
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(HardCommand(nullptr, 0, 101), 2);
  std::vector<int> channels;
  for (const auto& c : BoxAt(box).State().commands) {
    if (c.command != wire::cmd::kWirelessChannel) continue;
    EXPECT_EQ(c.payload[1], static_cast<std::uint8_t>(~c.payload[0]))
        << "payload and complement belong together";
    channels.push_back(c.payload[0]);
  }
  std::sort(channels.begin(), channels.end());
  std::vector<int> all(kThreads * kEach);
  for (int i = 0; i < kThreads * kEach; ++i) all[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(channels, all);
}

TEST_F(DriverTest, ACommandModeCommandOutsideCommandModeIsDroppedAndTheStreamGoesOn) {
  const auto box = Plug("a");
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  Buffer time{};
  time[0] = 30;
  time[1] = 1;
  time[2] = 1;
  EXPECT_EQ(HardCommand(time.data(), 0, 201), 0) << "not taken by the box";
  EXPECT_EQ(HardCommand(nullptr, 0, 202), 0);
  std::array<std::uint8_t, 512> levels{};
  levels.fill(77);
  SetDmxUx(0, levels.data());
  EXPECT_TRUE(WaitFor([&] {
    const auto received = BoxAt(box).State().received;
    return std::all_of(received.begin(), received.begin() + 512, [](auto b) { return b == 77; });
  })) << "new levels still reach the box";
  EXPECT_TRUE(CommandsOf(BoxAt(box).State(), {wire::cmd::kClockSet, wire::cmd::kClockQuery}).empty());
}

TEST_F(DriverTest, CommandsStillQueuedWhenCommandModeEndsAreSentOrDroppedAndTheCallersKnowWhich) {
  // A box that takes a report every 20 ms, so that commands from many threads wait in the queue.
  const auto box = Plug("slow", sim::DefaultIdentity(), std::chrono::milliseconds(20));
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > 5; }));
  ASSERT_EQ(HardCommand(nullptr, 0, 100), 2);
  constexpr int kCallers = 12;
  std::atomic<int> taken{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      const int result = HardCommand(nullptr, 0, 202);
      EXPECT_TRUE(result == 2 || result == 0) << result;
      if (result == 2) ++taken;
      ++answered;
    });
  }
  SleepMs(10);
  ASSERT_EQ(HardCommand(nullptr, 0, 101), 2);
  for (auto& caller : callers) caller.join();
  ASSERT_EQ(answered.load(), kCallers);
  const auto slices = BoxAt(box).State().slices[0];
  ASSERT_TRUE(WaitFor([&] { return BoxAt(box).State().slices[0] > slices + 5; })) << "streaming resumes";
  const auto state = BoxAt(box).State();
  EXPECT_EQ(state.commandCounts.contains(wire::cmd::kClockQuery)
                ? state.commandCounts.at(wire::cmd::kClockQuery)
                : 0u,
            static_cast<std::uint64_t>(taken.load()))
      << "every request the callers were told went out reached the box, and no other";
  EXPECT_GT(taken.load(), 0);
}

}  // namespace
}  // namespace tavir::vxusbdmx::testing
