// The engine on real UDP sockets between two network namespaces: against the simulated TAVIR-Net
// box, and against a plain Art-Net peer that broadcasts DMX and polls.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

TEST(NetworkInterop, AdapterListLeavesOutLoopbackAndAdaptersThatAreDown) {
  NetNamespaces spaces(4);
  ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
  const std::string in = "ip -n " + spaces.nameA() + " ";
  const std::string off = NetNamespaces::Veth("tvd", 4), offPeer = NetNamespaces::Veth("tve", 4);
  const std::string unplugged = NetNamespaces::Veth("tvn", 4), unpluggedPeer = NetNamespaces::Veth("tvo", 4);
  // One adapter switched off, one switched on whose other end is off (no carrier).
  ASSERT_EQ(NetNamespaces::RunAll({in + "link add " + off + " type veth peer name " + offPeer,
                                   in + "addr add 10.78.1.1/24 dev " + off,
                                   in + "link add " + unplugged + " type veth peer name " + unpluggedPeer,
                                   in + "addr add 10.78.2.1/24 dev " + unplugged,
                                   in + "link set " + unplugged + " up"}),
            "");
  std::vector<NetAdapter> adapters;
  std::vector<std::uint32_t> local;
  NetNamespaces::RunIn(spaces.nameA(), [&] {
    adapters = ListIpv4Adapters();
    for (const LocalIpv4Address& a : ListLocalIpv4Addresses()) local.push_back(a.address);
  });
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].displayText, "[10.77.4.1]" + spaces.vethA());
  EXPECT_EQ(adapters[0].broadcast, NetNamespaces::AddressA(4) | 0xFF);
  // This machine's own addresses still include them all.
  for (std::uint32_t address : {0x7F000001u, NetNamespaces::AddressA(4), 0x0A4E0101u, 0x0A4E0201u}) {
    EXPECT_NE(std::find(local.begin(), local.end(), address), local.end()) << DottedAddress(address);
  }
}

TEST(NetworkInterop, ReceiveFilterTakesWhatReachedTheAdapterFromOthersOnly) {
  constexpr int kAdapterLink = 5, kOtherLink = 6;
  NetNamespaces spaces(kAdapterLink);
  ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
  ASSERT_EQ(spaces.AddLink(kOtherLink), "");
  const NetAdapter adapter =
      MakeAdapter(NetNamespaces::AddressA(kAdapterLink), NetNamespaces::kNetmask, spaces.vethA());
  testing::NamespacedTransport transport(spaces.nameA());
  NetSockets sockets = transport.Open(adapter);
  ASSERT_TRUE(sockets.error.empty()) << sockets.error;
  std::unique_ptr<UdpSocket> peer, localProgram;
  NetNamespaces::RunIn(spaces.nameB(), [&] {
    auto opened = UdpSocket::Open({0, 0, false, true, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    peer = std::move(opened).value();
  });
  NetNamespaces::RunIn(spaces.nameA(), [&] {
    auto opened = UdpSocket::Open({adapter.address, 0, false, false, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    localProgram = std::move(opened).value();
  });
  ASSERT_TRUE(peer && localProgram);
  struct Case {
    const char* what;
    NetSocket* from;
    std::uint32_t to;
    bool taken;
  };
  const Case cases[] = {
      {"broadcast on the adapter's link", peer.get(), adapter.broadcast, true},
      {"to the adapter's address", peer.get(), adapter.address, true},
      {"broadcast on the other link", peer.get(), NetNamespaces::AddressA(kOtherLink) | 0xFF, false},
      {"to the address on the other link", peer.get(), NetNamespaces::AddressA(kOtherLink), false},
      {"our own broadcast, back", sockets.sender.get(), adapter.broadcast, false},
      {"another program on this machine", localProgram.get(), adapter.address, true},
  };
  const std::size_t count = std::size(cases);
  for (std::size_t i = 0; i < count; ++i) {
    cases[i].from->SendTo({cases[i].to, artnet::kPort},
                          std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
  }
  std::vector<bool> arrived(count, false), taken(count, false);
  ASSERT_TRUE(Eventually([&] {
    sockets.artNet->Drain([&](const Datagram& d) {
      if (d.bytes.size() != 1 || d.bytes[0] >= count) return;
      arrived[d.bytes[0]] = true;
      taken[d.bytes[0]] = sockets.filter.Takes(d);
    });
    return std::all_of(arrived.begin(), arrived.end(), [](bool a) { return a; });
  })) << "every datagram reaches the socket, which listens on every interface";
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(taken[i], cases[i].taken) << cases[i].what;
}

TEST(NetworkInterop, EngineTakesNoArtNetFromAnotherLink) {
  constexpr int kAdapterLink = 7, kOtherLink = 8;
  NamespacedEngineRig rig(kAdapterLink);
  ASSERT_TRUE(rig.spaces.error().empty()) << testing::NeedsRootMessage(rig.spaces.error());
  ASSERT_EQ(rig.spaces.AddLink(kOtherLink), "");
  std::unique_ptr<UdpSocket> peer;
  NetNamespaces::RunIn(rig.spaces.nameB(), [&] {
    auto opened = UdpSocket::Open({0, 0, false, true, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    peer = std::move(opened).value();
  });
  ASSERT_TRUE(peer);
  rig.status.usbConnected = true;
  rig.settings.receiveArtNet = true;
  rig.net.Start();
  ASSERT_TRUE(Eventually([&] { return rig.net.opened(); }));
  UniverseBuffer levels;
  const NetEndpoint otherLink{NetNamespaces::AddressA(kOtherLink) | 0xFF, artnet::kPort};
  const NetEndpoint adapterLink{NetNamespaces::AddressA(kAdapterLink) | 0xFF, artnet::kPort};
  for (std::uint8_t round = 1; round <= 2; ++round) {
    // Each round ends with a packet on the adapter's link, sent after those on the other link.
    ASSERT_TRUE(Eventually([&] {
      levels.fill(99);
      peer->SendTo(otherLink, artnet::BuildArtDmx({0, 0, 1}, levels));
      levels.fill(round);
      peer->SendTo(adapterLink, artnet::BuildArtDmx({0, 0, 0}, levels));
      return rig.Output(0, 0) == round;
    }));
  }
  EXPECT_EQ(rig.Output(1, 0), 0) << "ArtDmx that arrived on the other link was taken";
  EXPECT_TRUE(rig.device.FramesOf(1).empty());
  rig.net.Stop();
}

}  // namespace
}  // namespace tavir
