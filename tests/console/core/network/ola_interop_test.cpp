// The engine against OLA's olad, an independent Art-Net implementation, between two network
// namespaces: our ArtDmx reaches an OLA universe, OLA's output reaches our engine and, through the
// driver library, a tavir-boxsim process as the USB box, and OLA lists our poll reply as a node.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/console/core/network/ola_box_rig.h"

namespace tavir {
namespace {

using testing::Eventually;
using testing::NetNamespaces;

constexpr int kSubnet = 3;

class OlaInterop : public testing::OlaBoxRig {
 protected:
  OlaInterop() : OlaBoxRig(kSubnet) {}

  void SetUp() override {
    ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
    ASSERT_NO_FATAL_FAILURE(StartBoxAndOla(testing::OlaPlugin::kArtNet, "ArtNet"));
    rig.settings.destination = NetNamespaces::AddressB(kSubnet);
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
  ExpectOlaLevelsReachTheEngineAndTheBox(2);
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
