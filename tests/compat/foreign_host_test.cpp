// A C host that knows only the K8062 and DASHARD interfaces drives a tavir-boxsim process through
// libDualink.so and libSidecar.so; the box's report dump, decoded here, shows what reached it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "tests/compat/foreign_host_process.h"
#include "tests/support/box_process.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {
namespace {

using Slice = std::pair<int, int>;  // offset, count

std::uint8_t Level(int channel, int n) { return static_cast<std::uint8_t>(channel * n); }
std::uint8_t BlockLevel(int channel, int n) { return static_cast<std::uint8_t>(channel + n); }

class BoxFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    box_ = std::make_unique<BoxProcess>(
        TAVIR_BOXSIM_PATH, std::vector<std::string>{"--socket-dir", dir_.path().string(), "--name", "box1",
                                                    "--dump-reports", dump().string()});
    ASSERT_TRUE(box_->running());
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir_ / "box1.sock"); }));
    ::setenv("VXUSBDMX_SIM_DIR", dir_.path().c_str(), 1);
    ::unsetenv("DISPLAY");  // headless: the library says so once and works without its window
  }
  void TearDown() override { ::unsetenv("VXUSBDMX_SIM_DIR"); }

  std::filesystem::path dump() const { return dir_ / "reports.txt"; }

  TempDir dir_;
  std::unique_ptr<BoxProcess> box_;
};

struct ChannelCountCase {
  int channelCount;
  std::set<Slice> slices;  // every slice the box may see, for either universe
};

class TwoUniverses : public BoxFixture, public ::testing::WithParamInterface<ChannelCountCase> {};

TEST_P(TwoUniverses, ReachTheBoxInSlicesOfTheChannelCount) {
  const auto& c = GetParam();
  ForeignHost host(dir_.path(), c.channelCount, "both");
  ASSERT_EQ(host.Reply(), "ok");
  ASSERT_EQ(host.Send("levels 3"), "ok");
  ASSERT_EQ(host.Send("block 5"), "ok");

  auto expected = [&](const DumpView& view) {
    for (int ch = 1; ch <= 512; ++ch) {
      const bool sent = ch <= c.channelCount;
      if (view.universes[ch - 1] != (sent ? Level(ch, 3) : 0)) return false;
      if (view.universes[511 + ch] != (sent ? BlockLevel(ch, 5) : 0)) return false;
    }
    return true;
  };
  DumpView view;
  EXPECT_TRUE(WaitFor([&] { return expected(view = ReadDump(dump())); }, std::chrono::seconds(20)))
      << "after " << view.lines << " reports";
  ASSERT_EQ(host.Send("blocks300"), "ok");
  EXPECT_EQ(host.Finish(), 0);

  view = ReadDump(dump());
  EXPECT_TRUE(view.wellFormed);
  ASSERT_FALSE(view.commands.empty());
  EXPECT_EQ(view.commands.front(), 0xDA) << "the output thread starts with the output-mode command";
  std::set<Slice> seen[2];
  for (const auto& slice : view.slices) seen[slice.command == 0x51 ? 1 : 0].insert({slice.offset, slice.count});
  EXPECT_EQ(seen[0], c.slices);
  EXPECT_EQ(seen[1], c.slices);
}

INSTANTIATE_TEST_SUITE_P(
    ChannelCounts, TwoUniverses,
    ::testing::Values(ChannelCountCase{100, {{0, 54}, {54, 46}}},
                      ChannelCountCase{512,
                                       {{0, 54}, {54, 54}, {108, 54}, {162, 54}, {216, 54}, {270, 54}, {324, 54},
                                        {378, 54}, {432, 54}, {486, 26}}}),
    [](const auto& test) { return "L" + std::to_string(test.param.channelCount); });

TEST_F(BoxFixture, AK8062OnlyHostSendsUniverseZeroOnly) {
  ForeignHost host(dir_.path(), 512, "k8062");
  ASSERT_EQ(host.Reply(), "ok");
  ASSERT_EQ(host.Send("levels 7"), "ok");
  ASSERT_EQ(host.Send("about"), "ok") << "without a display the about text goes to standard error";
  DumpView view;
  EXPECT_TRUE(WaitFor(
      [&] {
        view = ReadDump(dump());
        for (int ch = 1; ch <= 512; ++ch) {
          if (view.universes[ch - 1] != Level(ch, 7)) return false;
        }
        return true;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(host.Finish(), 0);
  view = ReadDump(dump());
  for (const auto& slice : view.slices) EXPECT_EQ(slice.command, 0xD0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "RecordConfig.ini")) << "created at load in the working folder";
}

}  // namespace
}  // namespace tavir::testing
