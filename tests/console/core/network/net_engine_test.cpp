#include "console/core/network/net_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console/core/network/art_net_packets.h"
#include "console/core/network/tavir_net_packets.h"
#include "tests/console/core/network/net_rig.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::FakeNetSocket;
using testing::FakeNetTransport;
using testing::kAdapterAddress;
using testing::kAdapterBroadcast;
using testing::kDestination;
using testing::NetRig;

std::vector<std::uint8_t> ArtDmxBytes(std::uint8_t net, std::uint8_t subNet, std::uint8_t universe,
                                      std::uint8_t level) {
  UniverseBuffer levels;
  levels.fill(level);
  const auto packet = artnet::BuildArtDmx({net, subNet, universe}, levels);
  return {packet.begin(), packet.end()};
}

std::vector<std::uint8_t> ArtPollBytes() {
  const auto poll = artnet::BuildArtPoll();
  return {poll.begin(), poll.end()};
}

std::vector<FakeNetSocket::Sent> SentTo(const FakeNetSocket& socket, std::uint16_t port) {
  std::vector<FakeNetSocket::Sent> out;
  for (const auto& s : socket.SentPackets())
    if (s.to.port == port) out.push_back(s);
  return out;
}

TEST(NetEngine, WaitsForTheSwitchThenOpensOnTheChosenAdapterAndPollsForBoxes) {
  NetRig rig;
  rig.settings.enabled = false;
  rig.clock.At(1000, [&] { rig.settings.enabled = true; });
  ASSERT_TRUE(rig.net.WaitUntilEnabled());
  EXPECT_GE(rig.clock.now(), 1000u);
  EXPECT_EQ(rig.transport.opens(), 0);
  const std::uint64_t enabledAt = rig.clock.now();
  rig.net.OpenAndAnnounce();
  EXPECT_EQ(rig.transport.opens(), 1);
  EXPECT_EQ(rig.transport.openedOn().address, kAdapterAddress);
  const auto polls = rig.transport.sender->SentPackets();
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].to, (NetEndpoint{kAdapterBroadcast, 6858})) << "broadcast on the chosen adapter";
  EXPECT_EQ(polls[0].time, enabledAt + 300);
  EXPECT_EQ(tavirnet::ParsePoll(polls[0].bytes), 0);
}

TEST(NetEngine, StopEndsTheWaitForTheSwitch) {
  NetRig rig;
  rig.settings.enabled = false;
  rig.clock.At(700, [&] { rig.net.Stop(); });
  EXPECT_FALSE(rig.net.WaitUntilEnabled());
  EXPECT_EQ(rig.transport.opens(), 0);
}

TEST(NetEngine, SocketThatCannotOpenIsReportedAndSendingStillWorks) {
  NetRig rig;
  rig.transport.artNetError = "UDP端口6454无法打开（bind: Address already in use）！";
  rig.Open();
  ASSERT_EQ(rig.failures.size(), 1u);
  EXPECT_EQ(rig.failures[0],
            "初始化网络失败!无法接收Art-Net信号！UDP端口6454无法打开（bind: Address already in use）！"
            "如是USB设备请--》设置--》网络设置--》关闭网络！");
  EXPECT_TRUE(rig.net.openFailed());
  rig.UsbOutput(true, false);
  rig.Passes(1);
  EXPECT_EQ(SentTo(*rig.transport.sender, 6454).size(), 2u);
  rig.UsbOutput(false, true);
  rig.Passes(3);  // the receive step on a socket that is not there reads nothing
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 0u);
}

TEST(NetEngine, UsbOutputModeSendsEachConsoleUniverseEverySendInterval) {
  NetRig rig;
  rig.settings.net = 5;
  rig.settings.subNet = 3;
  rig.settings.universe = 15;
  rig.settings.sendInterval = 40;
  rig.FillOutput(0, 11);
  rig.FillOutput(1, 22);
  rig.Open();
  rig.UsbOutput(true, false);
  const std::uint64_t start = rig.clock.now();
  rig.Passes(3);
  const auto sent = SentTo(*rig.transport.sender, 6454);
  ASSERT_EQ(sent.size(), 6u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const auto dmx = artnet::ParseArtDmx(sent[i].bytes);
    ASSERT_TRUE(dmx);
    EXPECT_EQ(sent[i].to, (NetEndpoint{kDestination, 6454}));
    EXPECT_EQ(sent[i].bytes.size(), 530u);
    EXPECT_EQ(dmx->net, 5);
    // UNIVERSE 15 + 1 wraps to universe 0 of the same sub-net.
    EXPECT_EQ(dmx->subUni, i % 2 == 0 ? 0x3F : 0x30);
    EXPECT_EQ(dmx->levels[100], i % 2 == 0 ? 11 : 22);
    EXPECT_EQ(sent[i].time, start + 40 * (i / 2));
  }
}

TEST(NetEngine, OneUniverseBoxSendsOneArtDmx) {
  NetRig rig;
  rig.show->universeCount = 1;
  rig.Open();
  rig.UsbOutput(true, false);
  rig.Passes(2);
  EXPECT_EQ(SentTo(*rig.transport.sender, 6454).size(), 2u);
}

TEST(NetEngine, SendIntervalFromTheFileIsCorrected) {
  NetRig rig;
  testing::TempDir dir;
  ProfileFile file(dir / "Setting.ini");
  ASSERT_TRUE(file.WriteString("IPNET", "SEND_FRQ", "15"));
  ASSERT_TRUE(file.WriteString("IPNET", "NET_EN", "1"));
  ASSERT_TRUE(file.WriteString("IPNET", "TO_IPADDR", "10.0.0.99"));
  LoadNetSettings(file, rig.settings.adapterList, rig.settings);
  rig.Open();
  rig.UsbOutput(true, false);
  rig.Passes(2);
  const auto sent = SentTo(*rig.transport.sender, 6454);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].time - sent[0].time, 25u);
}

TEST(NetEngine, LimitedBroadcastDestinationLeavesByTheChosenAdapter) {
  NetRig rig;
  rig.settings.destination = 0xFFFFFFFF;
  rig.Open();
  rig.UsbOutput(true, false);
  rig.Passes(1);
  const auto sent = SentTo(*rig.transport.sender, 6454);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].to.address, kAdapterBroadcast);
}

bool AnyPollReply(const FakeNetSocket& sender) {
  const auto sent = sender.SentPackets();
  return std::any_of(sent.begin(), sent.end(),
                     [](const auto& s) { return artnet::OpCodeOf(s.bytes) == artnet::kOpPollReply; });
}

TEST(NetEngine, ArtNetArrivingWhileABranchDoesNotReadIsDroppedNotTakenLater) {
  struct Case {
    const char* branch;
    std::function<void(NetRig&)> enter;
  };
  const Case cases[] = {
      {"USB box, sending", [](NetRig& r) { r.UsbOutput(true, true); }},
      {"USB box, receiving but playing",
       [](NetRig& r) {
         r.UsbOutput(false, true);
         r.modes.playState = PlayState::Playing;
       }},
      {"USB box in input mode, sending",
       [](NetRig& r) {
         r.UsbOutput(true, true);
         r.modes.inputMode = true;
       }},
      {"no box, polling for TAVIR-Net boxes", [](NetRig& r) { r.settings.receiveArtNet = false; }},
      {"TAVIR-Net box found, sending to it", [](NetRig& r) { r.status.artNetConnected = true; }},
      {"network switched off", [](NetRig& r) { r.settings.enabled = false; }},
  };
  for (const Case& c : cases) {
    NetRig rig;
    rig.Open();
    c.enter(rig);
    rig.Passes(1);
    rig.transport.artNet->Queue(ArtPollBytes());
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 77));
    rig.Passes(2);
    EXPECT_EQ(rig.transport.artNet->waiting(), 0u) << c.branch;
    // The receive branch: a USB box in output mode, receiving, stopped.
    rig.modes.playState = PlayState::Stopped;
    rig.modes.inputMode = false;
    rig.status.artNetConnected = false;
    rig.settings.enabled = true;
    rig.UsbOutput(false, true);
    rig.Passes(1);
    EXPECT_FALSE(AnyPollReply(*rig.transport.sender)) << c.branch << ": the stale poll is not answered";
    EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 0u) << c.branch;
    EXPECT_EQ(rig.show->outputUniverses()[0][0], 0) << c.branch << ": stale levels are not applied";
    EXPECT_TRUE(rig.device.Frames().empty()) << c.branch;
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 78));
    rig.Passes(1);
    EXPECT_EQ(rig.show->outputUniverses()[0][0], 78) << c.branch << ": what arrives now is taken";
  }
}

TEST(NetEngine, ArtPollIsAnsweredOnTheAdapterBroadcastWhileReceiving) {
  NetRig rig;
  rig.Open();
  rig.UsbOutput(false, true);
  rig.transport.artNet->Queue(ArtPollBytes());
  rig.transport.artNet->Queue(ArtPollBytes());
  rig.Passes(1);
  const auto replies = SentTo(*rig.transport.sender, 6454);
  ASSERT_EQ(replies.size(), 2u);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i].to, (NetEndpoint{kAdapterBroadcast, 6454}));
    ASSERT_EQ(replies[i].bytes.size(), 239u);
    EXPECT_EQ(artnet::OpCodeOf(replies[i].bytes), artnet::kOpPollReply);
    const std::string report(reinterpret_cast<const char*>(replies[i].bytes.data()) + 108);
    EXPECT_EQ(report, i == 0 ? "#0001 [00000] TAVIRSoft Ready" : "#0001 [00001] TAVIRSoft Ready");
  }
}

TEST(NetEngine, ReceivedArtDmxIsAcceptedOnlyForTheConsolesTwoUniverses) {
  struct Case {
    const char* what;
    std::uint8_t net, subNet, universe;
    int target;  // output universe that takes it, -1 for none
  };
  const Case cases[] = {
      {"UNIVERSE", 2, 4, 6, 0},      {"UNIVERSE + 1", 2, 4, 7, 1}, {"UNIVERSE - 1", 2, 4, 5, -1},
      {"UNIVERSE + 2", 2, 4, 8, -1}, {"another net", 3, 4, 6, -1}, {"another sub-net", 2, 5, 6, -1},
  };
  for (const Case& c : cases) {
    NetRig rig;
    rig.settings.net = 2;
    rig.settings.subNet = 4;
    rig.settings.universe = 6;
    rig.Open();
    rig.UsbOutput(false, true);
    rig.transport.artNet->Queue(ArtDmxBytes(c.net, c.subNet, c.universe, 77));
    rig.Passes(1);
    const auto frames = rig.device.Frames();
    EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), c.target < 0 ? 0u : 1u) << c.what;
    if (c.target < 0) {
      EXPECT_TRUE(frames.empty()) << c.what;
      EXPECT_EQ(rig.show->outputUniverses()[0][0], 0) << c.what;
      EXPECT_EQ(rig.show->outputUniverses()[1][0], 0) << c.what;
    } else {
      ASSERT_EQ(frames.size(), 1u) << c.what;
      EXPECT_EQ(frames[0].universe, c.target) << c.what;
      EXPECT_EQ(frames[0].levels[511], 77) << c.what;
      EXPECT_EQ(rig.show->outputUniverses()[static_cast<std::size_t>(c.target)][300], 77) << c.what;
    }
  }
}

TEST(NetEngine, UniverseFifteenAcceptsOnlyFifteen) {
  NetRig rig;
  rig.settings.universe = 15;
  rig.Open();
  rig.UsbOutput(false, true);
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 9));
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 15, 8));
  rig.Passes(1);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 1u);
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 8);
}

TEST(NetEngine, ShortArtDmxSetsOnlyTheChannelsItCarries) {
  NetRig rig;
  rig.FillOutput(0, 200);
  rig.Open();
  rig.UsbOutput(false, true);
  auto packet = ArtDmxBytes(0, 0, 0, 5);
  packet[16] = 0;
  packet[17] = 4;  // Length 4
  packet.resize(18 + 4);
  rig.transport.artNet->Queue(packet);
  auto lying = ArtDmxBytes(0, 0, 0, 6);  // Length says 512, ten levels arrived
  lying.resize(18 + 10);
  rig.Passes(1);
  rig.transport.artNet->Queue(lying);
  rig.Passes(1);
  const UniverseBuffer& out = rig.show->outputUniverses()[0];
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[9], 6);
  EXPECT_EQ(out[10], 200);
  EXPECT_EQ(out[511], 200);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 2u);
}

TEST(NetEngine, EveryWaitingPacketIsReadAndTheNewestLevelsWin) {
  NetRig rig;
  rig.Open();
  rig.UsbOutput(false, true);
  for (std::uint8_t level = 1; level <= 50; ++level)
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, level % 2, level));
  rig.Passes(1);
  EXPECT_EQ(rig.transport.artNet->waiting(), 0u);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 50u);
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 50);
  EXPECT_EQ(rig.show->outputUniverses()[1][0], 49);
  EXPECT_EQ(rig.device.FramesOf(0).size(), 1u) << "one driver call per universe and step";
  EXPECT_EQ(rig.device.FramesOf(1).size(), 1u);
}

TEST(NetEngine, ReceiveStepPausesWhilePlaying) {
  NetRig rig;
  rig.Open();
  rig.UsbOutput(false, true);
  rig.modes.playState = PlayState::Playing;
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 1));
  rig.Passes(3);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 0u);
  EXPECT_TRUE(rig.device.Frames().empty());
  rig.modes.playState = PlayState::Stopped;
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 2));
  rig.Passes(1);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 1u);
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 2);
}

TEST(NetEngine, FadersFollowReceivedLevelsUnlessMinimisedOrNotFollowing) {
  struct Case {
    bool follow, minimised;
    int refreshes;
  };
  for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    NetRig rig;
    rig.engine.SetFadersFollow(c.follow);
    rig.status.windowMinimised = c.minimised;
    rig.Open();
    rig.UsbOutput(false, true);
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 1));
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 1, 1));
    rig.Passes(1);
    EXPECT_EQ(rig.events.faderRefreshes.load(), c.refreshes) << c.follow << c.minimised;
  }
}

TEST(NetEngine, InputModeSendsTheInputUniverses) {
  for (int universes : {1, 2}) {
    NetRig rig;
    rig.show->universeCount = universes;
    rig.show->inputUniverses()[0].fill(31);
    rig.show->inputUniverses()[1].fill(32);
    rig.FillOutput(0, 99);
    rig.Open();
    rig.UsbOutput(true, false);
    rig.modes.inputMode = true;
    rig.settings.universe = 4;
    rig.Passes(1);
    const auto sent = SentTo(*rig.transport.sender, 6454);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(universes));
    for (int u = 0; u < universes; ++u) {
      const auto dmx = artnet::ParseArtDmx(sent[static_cast<std::size_t>(u)].bytes);
      EXPECT_EQ(dmx->subUni, 4 + u);
      EXPECT_EQ(dmx->levels[0], 31 + u);
    }
  }
}

TEST(NetEngine, WithoutAnyBoxItOnlyPollsEveryThirdPass) {
  NetRig rig;
  rig.Open();
  rig.settings.receiveArtNet = true;
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 1));
  rig.transport.artNet->Queue(ArtPollBytes());
  const std::size_t before = rig.transport.sender->SentPackets().size();
  rig.Passes(9);
  const auto sent = rig.transport.sender->SentPackets();
  ASSERT_EQ(sent.size() - before, 3u);
  for (std::size_t i = before; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].to, (NetEndpoint{kAdapterBroadcast, 6858}));
    EXPECT_EQ(tavirnet::ParsePoll(sent[i].bytes), i - before + 1) << "the poll counter goes on";
  }
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 0u) << "Art-Net is not taken";
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 0);
  EXPECT_TRUE(rig.device.Frames().empty());
  EXPECT_FALSE(rig.status.artNetConnected.load());
}

TEST(NetEngine, IdentityReplyMarksTheBoxFound) {
  NetRig rig;
  rig.Open();
  const auto wrong = [] {
    auto reply = tavirnet::BuildReply(0x44);
    reply[15] ^= 1;
    return std::vector<std::uint8_t>(reply.begin(), reply.end());
  }();
  rig.transport.tavirNet->Queue(wrong);
  const auto ownPoll = tavirnet::BuildPoll(0);
  rig.transport.tavirNet->Queue({ownPoll.begin(), ownPoll.end()});
  rig.Passes(2);
  EXPECT_FALSE(rig.status.artNetConnected.load());
  const auto reply = tavirnet::BuildReply(0x44);
  rig.transport.tavirNet->Queue({reply.begin(), reply.end()});
  rig.Passes(1);
  EXPECT_TRUE(rig.status.artNetConnected.load());
  EXPECT_TRUE(rig.status.knownModel.load());
  EXPECT_EQ(rig.events.statusTexts, std::vector<std::string>{"Art-Net设备已连接！"});
  EXPECT_EQ(rig.events.icons, std::vector<bool>{true});
}

TEST(NetEngine, TakesOnlyWhatArrivedOnTheAdapterAndWasNotSentByThisMachine) {
  constexpr std::uint32_t kOtherOwnAddress = 0xC0A80707;  // another adapter of this machine
  struct Case {
    const char* what;
    NetEndpoint from;
    unsigned arrivedOn;
    bool taken;
  };
  const Case cases[] = {
      {"another machine", {0x0A000002, 6454}, testing::kFakeAdapterInterface, true},
      {"another machine sending from port 5464", {0x0A000002, 5464}, testing::kFakeAdapterInterface, true},
      {"another program on this machine", {kAdapterAddress, 6454}, testing::kFakeAdapterInterface, true},
      {"our own broadcast, back", {kAdapterAddress, 5464}, testing::kFakeAdapterInterface, false},
      {"from port 5464 of another own address",
       {kOtherOwnAddress, 5464},
       testing::kFakeAdapterInterface,
       false},
      {"arrived on another interface", {0x0A000002, 6454}, testing::kFakeAdapterInterface + 1, false},
  };
  const std::vector<std::uint32_t> otherOwnAddresses = {kOtherOwnAddress, 0x7F000001};
  for (const Case& c : cases) {
    NetRig rig;
    rig.transport.otherOwnAddresses = otherOwnAddresses;
    rig.Open();
    rig.UsbOutput(false, true);
    rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 0, 44), c.from, c.arrivedOn);
    rig.transport.artNet->Queue(ArtPollBytes(), c.from, c.arrivedOn);
    rig.Passes(1);
    EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), c.taken ? 1u : 0u) << c.what;
    EXPECT_EQ(rig.show->outputUniverses()[0][0], c.taken ? 44 : 0) << c.what;
    EXPECT_EQ(AnyPollReply(*rig.transport.sender), c.taken) << c.what;

    NetRig discovery;
    discovery.transport.otherOwnAddresses = otherOwnAddresses;
    discovery.Open();
    const auto reply = tavirnet::BuildReply(0x44);
    discovery.transport.tavirNet->Queue({reply.begin(), reply.end()}, c.from, c.arrivedOn);
    discovery.Passes(1);
    EXPECT_EQ(discovery.status.artNetConnected.load(), c.taken) << c.what << " (TAVIR-Net reply)";
  }
}

TEST(NetEngine, WithoutAnAdapterItOpensNothingAndSaysSo) {
  NetRig rig;
  rig.settings.adapterList.clear();
  rig.settings.selectedAdapter = -1;
  rig.Open();
  EXPECT_EQ(rig.transport.opens(), 0);
  ASSERT_EQ(rig.failures.size(), 1u);
  EXPECT_EQ(rig.failures[0],
            "初始化网络失败!无法接收Art-Net信号！未找到可用的网卡（本机回环和未连接的网卡不列出）！"
            "请接好网线或启用网卡后重启软件！如是USB设备请--》设置--》网络设置--》关闭网络！");
  EXPECT_TRUE(rig.net.openFailed());
  rig.UsbOutput(true, false);
  rig.Passes(2);  // passes run on without sockets
}

TEST(NetEngine, FoundBoxGetsTavirNetDmxWithItsOwnSequencePerUniverse) {
  NetRig rig;
  rig.settings.net = 1;
  rig.settings.subNet = 2;
  rig.settings.universe = 14;
  rig.FillOutput(0, 10);
  rig.FillOutput(1, 20);
  rig.FillOutput(2, 30);
  rig.Open();
  rig.status.artNetConnected = true;
  const std::size_t before = rig.transport.sender->SentPackets().size();
  rig.Passes(2);
  rig.net.SetPlayerUniverses(3);
  rig.Passes(1);
  auto sent = rig.transport.sender->SentPackets();
  sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
  ASSERT_EQ(sent.size(), 7u);
  const struct {
    std::uint16_t sequence;
    std::uint8_t subUni, level;
  } expected[] = {{0, 0x2E, 10}, {0, 0x2F, 20}, {1, 0x2E, 10}, {1, 0x2F, 20},
                  {2, 0x2E, 10}, {2, 0x2F, 20}, {0, 0x20, 30}};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].to, (NetEndpoint{kDestination, 6858}));
    const auto dmx = tavirnet::ParseDmx(sent[i].bytes);
    ASSERT_TRUE(dmx) << i;
    EXPECT_EQ(dmx->sequence, expected[i].sequence) << i;
    EXPECT_EQ(dmx->subUni, expected[i].subUni) << i;
    EXPECT_EQ(dmx->net, 1) << i;
    EXPECT_EQ(dmx->levels[0], expected[i].level) << i;
  }
  EXPECT_EQ(sent[2].time - sent[0].time, 25u);
}

TEST(NetEngine, FoundBoxWithReceiveOnRunsTheReceiveStepInstead) {
  NetRig rig;
  rig.Open();
  rig.status.artNetConnected = true;
  rig.settings.receiveArtNet = true;
  rig.transport.artNet->Queue(ArtDmxBytes(0, 0, 1, 66));
  const std::size_t before = rig.transport.sender->SentPackets().size();
  rig.Passes(2);
  EXPECT_EQ(rig.transport.sender->SentPackets().size(), before);
  EXPECT_EQ(rig.show->outputUniverses()[1][0], 66);
}

TEST(NetEngine, SwitchedOffItIdles) {
  NetRig rig;
  rig.Open();
  rig.UsbOutput(true, true);
  rig.settings.enabled = false;
  const std::size_t before = rig.transport.sender->SentPackets().size();
  const std::uint64_t start = rig.clock.now();
  rig.Passes(3);
  EXPECT_EQ(rig.transport.sender->SentPackets().size(), before);
  EXPECT_EQ(rig.clock.now() - start, 300u);
}

}  // namespace
}  // namespace tavir
