// Dualink's link and library against simulated boxes in this process: which boxes it takes, which it
// takes again, and that the recorder keys need a box.

#include "compat/dualink/dualink_link.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/maker_identity.h"
#include "common/drd/drd_reader.h"
#include "compat/dualink/dualink_library.h"
#include "sim/box_server.h"
#include "tests/compat/recorder_test_support.h"
#include "tests/support/box_process.h"
#include "tests/support/temp_dir.h"

namespace tavir::compat {
namespace {

class SimFolder : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("VXUSBDMX_SIM_DIR", dir_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("VXUSBDMX_SIM_DIR"); }

  std::unique_ptr<sim::BoxServer> Plug(const std::string& name, std::string_view manufacturer,
                                       const std::string& serial = "HD1024T-000001") {
    sim::ServerOptions options;
    options.socketDir = dir_.path();
    options.name = name;
    options.identity.manufacturer = std::string(manufacturer);
    options.identity.serial = serial;
    auto server = sim::BoxServer::Start(options);
    EXPECT_TRUE(server) << name;
    return server ? std::move(server.value()) : nullptr;
  }

  testing::TempDir dir_;
  RecordingNotifier notifier_;
};

struct ManufacturerCase {
  std::string_view manufacturer;
  bool accepted;
};

class DualinkManufacturer : public SimFolder, public ::testing::WithParamInterface<ManufacturerCase> {};

TEST_P(DualinkManufacturer, OnlyTheFirstTwoOfTheMakersStringsAreTaken) {
  auto box = Plug("box1", GetParam().manufacturer);
  DualinkLink link(notifier_);
  EXPECT_TRUE(link.Start()) << "the interface list could be had";
  EXPECT_EQ(link.IsConnected(), GetParam().accepted);
  link.Stop();
}

INSTANTIATE_TEST_SUITE_P(Strings, DualinkManufacturer,
                         ::testing::Values(ManufacturerCase{kBoxManufacturers[0], true},
                                           ManufacturerCase{kBoxManufacturers[1], true},
                                           ManufacturerCase{kBoxManufacturers[2], false},
                                           ManufacturerCase{"Other Maker", false}));

TEST_F(SimFolder, AForeignBoxFirstInTheListEndsTheWalk) {
  auto foreign = Plug("a-foreign", "Other Maker");
  auto ours = Plug("b-ours", kBoxManufacturers[0]);
  DualinkLink link(notifier_);
  EXPECT_TRUE(link.Start());
  EXPECT_FALSE(link.IsConnected());
  link.Stop();
}

TEST_F(SimFolder, OnlyTheRememberedBoxWithItsSerialComesBack) {
  auto box = Plug("box1", kBoxManufacturers[0], "SERIAL-A");
  DualinkLink link(notifier_);
  ASSERT_TRUE(link.Start());
  ASSERT_TRUE(link.IsConnected());

  box.reset();
  ASSERT_TRUE(testing::WaitFor([&] { return !link.IsConnected(); })) << "unplugged";
  auto other = Plug("box1", kBoxManufacturers[0], "SERIAL-B");
  auto elsewhere = Plug("box2", kBoxManufacturers[0], "SERIAL-A");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(link.IsConnected()) << "another serial at the place, or the serial at another place";
  EXPECT_TRUE(link.Start());
  EXPECT_FALSE(link.IsConnected()) << "not even when discovery runs again";

  other.reset();
  auto again = Plug("box1", kBoxManufacturers[0], "SERIAL-A");
  EXPECT_TRUE(testing::WaitFor([&] { return link.IsConnected(); })) << "the same box back at its place";
  link.Stop();
}

TEST_F(SimFolder, ChannelCountAndDataResults) {
  DualinkLink link(notifier_);
  struct Case {
    int count;
    int result;
    int countAfter;
  };
  for (const Case c : {Case{100, 100, 100}, Case{4, 0, 100}, Case{8, 8, 8}, Case{513, 0, 8}, Case{512, 512, 512},
                       Case{7, 0, 512}, Case{-1, 0, 512}}) {
    EXPECT_EQ(link.SetChannelCount(c.count), c.result) << c.count;
    EXPECT_EQ(link.ChannelCount(), c.countAfter) << c.count;
  }
  std::array<std::uint8_t, kDualinkChannels> levels{};
  for (const auto& [channel, level] : std::vector<std::pair<int, int>>{{1, 7}, {512, 0x1FF}, {513, 3}, {1024, 4},
                                                                       {0, 9}, {1025, 9}, {-3, 9}}) {
    EXPECT_EQ(link.SetData(channel, level), channel);
  }
  link.Snapshot(levels);
  EXPECT_EQ(levels[0], 7);
  EXPECT_EQ(levels[511], 0xFF) << "the low byte";
  EXPECT_EQ(levels[512], 3) << "channel 513 is universe 1's first";
  EXPECT_EQ(levels[1023], 4);
  EXPECT_EQ(std::count(levels.begin(), levels.end(), 9), 0) << "channels out of range change nothing";
}

TEST_F(SimFolder, RecorderKeysActOnlyWhileABoxIsConnected) {
  DualinkLibrary library(dir_.path(), /*withWindow=*/false);
  library.OnKey(RecorderKey::kF11);
  EXPECT_EQ(library.RecorderOf().State(), RecorderState::kStopped) << "no box";

  auto box = Plug("box1", kBoxManufacturers[0]);
  // Sidecar is not on this program's library path: universe 0 works all the same.
  EXPECT_EQ(library.StartDevice(), 0);
  ASSERT_TRUE(library.Link().IsConnected());
  library.OnKey(RecorderKey::kF11);
  EXPECT_EQ(library.RecorderOf().State(), RecorderState::kRecording);
  library.StopDevice();
  EXPECT_EQ(library.RecorderOf().State(), RecorderState::kStopped) << "StopDevice finishes the recording";
  DrdReader reader;
  EXPECT_EQ(reader.Open(library.RecorderOf().LastFile()), DrdOpenResult::kOk);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "RecordConfig.ini"));
}

}  // namespace
}  // namespace tavir::compat
