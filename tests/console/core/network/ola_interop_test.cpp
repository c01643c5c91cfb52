// The engine against OLA's olad, an independent Art-Net implementation, between two network
// namespaces: our ArtDmx reaches an OLA universe, OLA's output reaches our engine and, through the
// driver library, a tavir-boxsim process as the USB box, and OLA lists our poll reply as a node.

#include <gtest/gtest.h>

#include <sstream>

#include "console/core/output/usb/vxusbdmx_device.h"
#include "tests/console/core/network/namespaced_rig.h"
#include "tests/console/core/network/ola_daemon.h"
#include "tests/support/box_process.h"

namespace tavir {
namespace {

using testing::Eventually;
using testing::NamespacedEngineRig;
using testing::NetNamespaces;
using testing::OlaDaemon;

constexpr int kSubnet = 3;

class OlaInterop : public ::testing::Test {
 protected:
  // The USB box: a simulated box reached through the driver library, dumping every report it takes.
  testing::TempDir boxFolder;
  testing::BoxProcess boxProcess{TAVIR_BOXSIM_PATH,
                                 {"--socket-dir", boxFolder.path().string(), "--name", "box1",
                                  "--dump-reports", (boxFolder / "reports.txt").string()}};
  VxUsbDmxDevice box;
  NamespacedEngineRig rig{kSubnet, &box};
  std::unique_ptr<OlaDaemon> ola;

  void SetUp() override {
    ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
    ASSERT_TRUE(boxProcess.running()) << TAVIR_BOXSIM_PATH;
    ASSERT_TRUE(testing::WaitFor([&] { return std::filesystem::exists(boxFolder / "box1.sock"); }));
    ::setenv("VXUSBDMX_SIM_DIR", boxFolder.path().c_str(), 1);
    ASSERT_EQ(box.OpenDevice(), 1) << "the simulated box was not found";
    ola = std::make_unique<OlaDaemon>(rig.spaces.nameB(), NetNamespaces::AddressB(kSubnet));
    ASSERT_TRUE(ola->started()) << "olad (Debian package ola) could not be started";
    std::string devices;
    ASSERT_TRUE(Eventually([&] {
      return ola->Client("ola_dev_info", &devices) && devices.find("ArtNet") != std::string::npos;
    })) << "olad did not come up:\n"
        << ola->Log();
    rig.settings.destination = NetNamespaces::AddressB(kSubnet);
  }
  void TearDown() override {
    rig.net.Stop();
    box.CloseDevice();
  }
};

TEST_F(OlaInterop, OurArtDmxReachesAnOlaUniverse) {
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -i -u 5"));
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 1 -i -u 6"));
  rig.status.usbConnected = true;
  rig.settings.sendArtNet = true;
  rig.settings.universe = 5;
  for (std::size_t c = 0; c < 512; ++c) {
    rig.show->outputUniverses()[0][c] = static_cast<std::uint8_t>(c % 251);
    rig.show->outputUniverses()[1][c] = static_cast<std::uint8_t>(255 - c % 200);
  }
  rig.net.Start();
  std::vector<int> first, second;
  ASSERT_TRUE(Eventually(
      [&] {
        first = ola->RecordedLevels(5);
        return first.size() == 512;
      },
      30))
      << ola->Log();
  second = ola->RecordedLevels(6);
  ASSERT_EQ(second.size(), 512u);
  for (std::size_t c = 0; c < 512; ++c) {
    EXPECT_EQ(first[c], rig.show->outputUniverses()[0][c]) << "universe 5, channel " << c + 1;
    EXPECT_EQ(second[c], rig.show->outputUniverses()[1][c]) << "universe 6, channel " << c + 1;
  }
}

TEST_F(OlaInterop, OlaOutputReachesOurEngineAndTheBoxAndOlaListsUsAsANode) {
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -u 2"));
  rig.status.usbConnected = true;
  rig.settings.receiveArtNet = true;
  rig.settings.universe = 2;
  rig.net.Start();
  ASSERT_TRUE(Eventually(
      [&] {
        ola->Client("ola_set_dmx -u 2 -d 10,20,30,40");
        return rig.Output(0, 3) == 40;
      },
      30))
      << ola->Log();
  EXPECT_EQ(rig.Output(0, 0), 10);
  EXPECT_EQ(rig.Output(0, 2), 30);
  // The box's own record of the slices it was sent.
  testing::DumpView atBox;
  EXPECT_TRUE(testing::WaitFor([&] {
    atBox = testing::ReadDump(boxFolder / "reports.txt");
    return atBox.universes[0] == 10 && atBox.universes[1] == 20 && atBox.universes[2] == 30 &&
           atBox.universes[3] == 40;
  })) << "levels at the box: "
      << int{atBox.universes[0]} << " " << int{atBox.universes[1]} << " " << int{atBox.universes[2]} << " "
      << int{atBox.universes[3]};
  EXPECT_TRUE(atBox.wellFormed);
  EXPECT_EQ(atBox.universes[4], 0) << "only the channels OLA sent";
  EXPECT_GE(rig.net.counters().receivedArtDmxCount.load(), 1u);

  // OLA polls now and then; our reply names the node, which OLA lists for the universes it outputs.
  std::string nodes;
  EXPECT_TRUE(Eventually(
      [&] {
        ola->Client("ola_artnet -d 1 -u 2", &nodes);
        return nodes.find("10.77.3.1") != std::string::npos;
      },
      30))
      << "ola_artnet listed: " << nodes;
}

}  // namespace
}  // namespace tavir
