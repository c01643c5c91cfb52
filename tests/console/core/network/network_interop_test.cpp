// The engine on real UDP sockets between two network namespaces: against the simulated TAVIR-Net
// box, and against a plain Art-Net peer that broadcasts DMX and polls.

#include <gtest/gtest.h>

#include "console/core/network/art_net_packets.h"
#include "console/core/network/udp_socket.h"
#include "sim/net_box_server.h"
#include "tests/console/core/network/namespaced_rig.h"

namespace tavir {
namespace {

using testing::Eventually;
using testing::NamespacedEngineRig;
using testing::NetNamespaces;

TEST(NetworkInterop, FindsTheSimulatedBoxAndStreamsItsUniverses) {
  NamespacedEngineRig rig(1);
  ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
  std::unique_ptr<sim::NetBoxServer> box;
  NetNamespaces::RunIn(rig.spaces.nameB(), [&] {
    auto started = sim::NetBoxServer::Start({NetNamespaces::AddressB(1), {}});
    ASSERT_TRUE(started) << started.error().message;
    box = std::move(started).value();
  });
  ASSERT_TRUE(box);
  rig.settings.net = 1;
  rig.settings.subNet = 2;
  rig.settings.universe = 14;
  for (std::size_t c = 0; c < 512; ++c) {
    rig.show->outputUniverses()[0][c] = static_cast<std::uint8_t>(c);
    rig.show->outputUniverses()[1][c] = static_cast<std::uint8_t>(255 - c);
  }
  rig.net.Start();
  ASSERT_TRUE(Eventually([&] { return rig.status.artNetConnected.load(); })) << "the box's identity reply";
  EXPECT_TRUE(rig.status.knownModel.load());
  EXPECT_GE(box->box().counts().pollsAnswered, 1u);
  ASSERT_TRUE(Eventually([&] {
    const auto first = box->box().UniverseAt(1, 0x2E);
    const auto second = box->box().UniverseAt(1, 0x2F);
    return first && second && first->packets >= 3 && second->packets >= 3;
  }));
  const auto first = *box->box().UniverseAt(1, 0x2E);
  EXPECT_TRUE(std::equal(first.levels.begin(), first.levels.end(), rig.show->outputUniverses()[0].begin()));
  const auto second = *box->box().UniverseAt(1, 0x2F);
  EXPECT_TRUE(std::equal(second.levels.begin(), second.levels.end(), rig.show->outputUniverses()[1].begin()));
  EXPECT_GE(first.lastSequence, 2) << "each universe counts its own packets";
  rig.net.Stop();
  box->Stop();
}

TEST(NetworkInterop, ReceivesBroadcastArtDmxAndAnswersPolls) {
  NamespacedEngineRig rig(2);
  ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
  std::unique_ptr<UdpSocket> peer;
  NetNamespaces::RunIn(rig.spaces.nameB(), [&] {
    auto opened = UdpSocket::Open({0, artnet::kPort, true, true, 1 << 20});
    ASSERT_TRUE(opened) << opened.error().message;
    peer = std::move(opened).value();
  });
  ASSERT_TRUE(peer);
  rig.status.usbConnected = true;
  rig.settings.receiveArtNet = true;
  rig.settings.universe = 3;
  rig.net.Start();
  ASSERT_TRUE(Eventually([&] { return rig.net.opened(); }));
  const NetEndpoint broadcast{NetNamespaces::AddressA(2) | 0xFF, artnet::kPort};
  UniverseBuffer levels;
  levels.fill(0);
  levels[0] = 201;
  levels[511] = 202;
  ASSERT_TRUE(Eventually([&] {
    peer->SendTo(broadcast, artnet::BuildArtDmx({0, 0, 4}, levels));
    return rig.Output(1, 511) == 202;
  }));
  EXPECT_EQ(rig.Output(1, 0), 201);
  EXPECT_FALSE(rig.device.FramesOf(1).empty()) << "passed on to the box";

  std::vector<std::vector<std::uint8_t>> replies;
  ASSERT_TRUE(Eventually([&] {
    peer->SendTo(broadcast, artnet::BuildArtPoll());
    peer->WaitReadable(100);
    peer->Drain([&](const Datagram& d) {
      if (artnet::OpCodeOf(d.bytes) == artnet::kOpPollReply)
        replies.emplace_back(d.bytes.begin(), d.bytes.end());
    });
    return !replies.empty();
  }));
  EXPECT_EQ(replies[0].size(), 239u);
  rig.net.Stop();
}

}  // namespace
}  // namespace tavir
