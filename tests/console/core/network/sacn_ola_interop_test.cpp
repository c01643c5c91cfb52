// The engine's sACN against OLA's olad and its E1.31 plugin, an independent implementation, between
// two network namespaces: our streams reach OLA universes, OLA's output reaches our engine and,
// through the driver library, a tavir-boxsim process as the USB box, and with OLA and a source of
// higher priority on one universe the engine follows the higher one and falls back when it ends.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/core/network/sacn_packets.h"
#include "console/core/network/udp_socket.h"
#include "tests/console/core/network/ola_box_rig.h"

namespace tavir {
namespace {

using testing::Eventually;
using testing::NetNamespaces;

constexpr int kSubnet = 5;

// A second sACN source in namespace B, sent by hand.
class HandSource {
 public:
  HandSource(const NetNamespaces& spaces, std::uint8_t priority) : priority_(priority) {
    NetNamespaces::RunIn(spaces.nameB(), [&] {
      auto opened = UdpSocket::Open({NetNamespaces::AddressB(kSubnet), 0, true, false, 0});
      if (opened) socket_ = std::move(opened).value();
    });
    cid_.bytes.fill(0x5A);
  }
  bool opened() const { return socket_ != nullptr; }
  void Send(std::uint16_t universe, std::uint8_t level, bool terminated = false) {
    std::array<std::uint8_t, sacn::kDmxChannels> levels{};
    levels.fill(level);
    const auto packet = sacn::BuildDataPacket({cid_, "hand", priority_, false},
                                              {universe, sequence_++, 0, terminated, false}, levels);
    socket_->SendTo({sacn::MulticastAddress(universe), sacn::kPort}, packet);
  }

 private:
  std::unique_ptr<UdpSocket> socket_;
  sacn::Cid cid_;
  std::uint8_t priority_;
  std::uint8_t sequence_ = 0;
};

class SacnOlaInterop : public testing::OlaBoxRig {
 protected:
  SacnOlaInterop() : OlaBoxRig(kSubnet) {}

  SacnSettings sacn;

  void SetUp() override {
    ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
    ASSERT_EQ(rig.spaces.RouteMulticast(kSubnet), "");
    ASSERT_NO_FATAL_FAILURE(StartBoxAndOla(testing::OlaPlugin::kE131, "E1.31"));
    // A USB box with Art-Net off: the engine's passes are all sACN.
    rig.status.usbConnected = true;
    sacn.cid.bytes.fill(0xC1);
    sacn.sourceName = "TAVIR interop";
  }
  void Start() {
    rig.net.SetSacnSettings(sacn);
    rig.net.Start();
  }
};

TEST_F(SacnOlaInterop, OurSacnReachesOlaUniverses) {
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -i -u 7"));
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 1 -i -u 8"));
  for (std::size_t c = 0; c < 512; ++c) {
    rig.show->outputUniverses()[0][c] = static_cast<std::uint8_t>(c % 251);
    rig.show->outputUniverses()[1][c] = static_cast<std::uint8_t>(255 - c % 200);
  }
  sacn.send = true;
  sacn.firstUniverse = 7;
  sacn.secondUniverse = 8;
  Start();
  std::vector<int> first, second;
  ASSERT_TRUE(Eventually(
      [&] {
        first = ola->RecordedLevels(7);
        return first.size() == 512;
      },
      30))
      << ola->Log();
  second = ola->RecordedLevels(8);
  ASSERT_EQ(second.size(), 512u);
  for (std::size_t c = 0; c < 512; ++c) {
    EXPECT_EQ(first[c], rig.show->outputUniverses()[0][c]) << "universe 7, channel " << c + 1;
    EXPECT_EQ(second[c], rig.show->outputUniverses()[1][c]) << "universe 8, channel " << c + 1;
  }
}

TEST_F(SacnOlaInterop, OlaOutputReachesOurEngineAndTheBox) {
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -u 2"));
  sacn.receive = true;
  sacn.firstUniverse = 2;
  sacn.secondUniverse = 3;
  Start();
  ExpectOlaLevelsReachTheEngineAndTheBox(2);
  std::vector<SacnSourceInfo> sources;
  EXPECT_TRUE(Eventually([&] {
    sources = rig.net.SacnSources();
    return sources.size() == 1;
  }));
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].address, NetNamespaces::AddressB(kSubnet));
  EXPECT_EQ(sources[0].universes, (std::vector<std::uint16_t>{2}));
  EXPECT_GE(rig.net.SacnCounters().merged, 1u);
}

TEST_F(SacnOlaInterop, HigherPrioritySourceWinsOverOlaAndWeFallBackWhenItEndsOrFallsSilent) {
  ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -u 2"));
  HandSource high(rig.spaces, 150);
  ASSERT_TRUE(high.opened());
  sacn.receive = true;
  sacn.firstUniverse = 2;
  sacn.secondUniverse = 3;
  Start();
  // OLA sends on change only; refreshing it keeps it a live source at the default priority 100.
  std::atomic<bool> keepOla{true};
  std::thread olaSender([&] {
    while (keepOla.load()) {
      ola->Client("ola_set_dmx -u 2 -d 10,10,10,10");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  const auto levelBecomes = [&](std::uint8_t level, bool sendHigh) {
    return Eventually(
        [&] {
          if (sendHigh) high.Send(2, 200);
          return rig.Output(0, 0) == level;
        },
        15);
  };
  EXPECT_TRUE(levelBecomes(10, false)) << "OLA alone";
  EXPECT_TRUE(levelBecomes(200, true)) << "the higher priority wins";
  for (int i = 0; i < 3; ++i) high.Send(2, 200, true);
  EXPECT_TRUE(levelBecomes(10, false)) << "back to OLA when the higher source ends its stream";
  EXPECT_TRUE(levelBecomes(200, true)) << "the higher one again";
  EXPECT_TRUE(levelBecomes(10, false)) << "back to OLA when the higher source times out";
  keepOla = false;
  olaSender.join();
}

}  // namespace
}  // namespace tavir
