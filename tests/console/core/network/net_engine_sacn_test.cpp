// The net engine's sACN, pass by pass on fake sockets and the hand-driven clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "console/core/network/net_engine.h"
#include "console/core/network/sacn_packets.h"
#include "tests/console/core/network/net_rig.h"

namespace tavir {
namespace {

using testing::FakeNetSocket;
using testing::kAdapterAddress;
using testing::kDestination;
using testing::NetRig;

constexpr std::uint32_t kPeer = 0x0A000042;  // 10.0.0.66, another source on the adapter's network

sacn::Cid CidOf(std::uint8_t tag) {
  sacn::Cid cid;
  cid.bytes.fill(tag);
  return cid;
}

// The engine with sACN on: the console universes go out as sACN universes 7 and 300.
struct SacnRig : NetRig {
  SacnSettings sacn;

  SacnRig() {
    sacn.cid = CidOf(0xC1);
    sacn.sourceName = "Stage left";
    sacn.priority = 120;
    sacn.firstUniverse = 7;
    sacn.secondUniverse = 300;
    sacn.ttl = 4;
    settings.sendInterval = 40;
    // A USB box with Art-Net off: the engine's passes do nothing but sACN, 10 ms apart.
    status.usbConnected = true;
    settings.sendArtNet = false;
    settings.receiveArtNet = false;
  }
  void Apply() { net.SetSacnSettings(sacn); }
  FakeNetSocket& out() { return *transport.sender; }
  FakeNetSocket& in() { return *transport.sacn; }
};

struct SentData {
  std::uint64_t time;
  NetEndpoint to;
  sacn::DataView view;
  std::vector<std::uint8_t> bytes;
};

// The data packets sent for `universe`; views point into the copies kept here.
std::vector<SentData> DataSent(const FakeNetSocket& socket, std::uint16_t universe) {
  std::vector<SentData> out;
  for (const auto& s : socket.SentPackets()) {
    if (s.to.port != sacn::kPort) continue;
    out.push_back({s.time, s.to, {}, s.bytes});
  }
  std::vector<SentData> kept;
  for (auto& d : out) {
    const auto parsed = sacn::ParsePacket(d.bytes);
    const auto* view = std::get_if<sacn::DataView>(&parsed);
    if (view == nullptr || view->universe != universe) continue;
    kept.push_back(std::move(d));
  }
  for (auto& d : kept) d.view = std::get<sacn::DataView>(sacn::ParsePacket(d.bytes));
  return kept;
}

std::vector<FakeNetSocket::Sent> DiscoverySent(const FakeNetSocket& socket) {
  std::vector<FakeNetSocket::Sent> out;
  for (const auto& s : socket.SentPackets())
    if (s.to.port == sacn::kPort && std::holds_alternative<sacn::DiscoveryView>(sacn::ParsePacket(s.bytes)))
      out.push_back(s);
  return out;
}

std::size_t Terminations(const std::vector<SentData>& sent) {
  return static_cast<std::size_t>(
      std::count_if(sent.begin(), sent.end(), [](const SentData& d) { return d.view.terminated(); }));
}

// A data packet of another source for `universe`, every channel at `level`.
std::vector<std::uint8_t> SourcePacket(std::uint8_t tag, std::uint16_t universe, std::uint8_t priority,
                                       std::uint8_t sequence, std::uint8_t level, bool terminated = false) {
  std::array<std::uint8_t, sacn::kDmxChannels> levels{};
  levels.fill(level);
  const std::string name = "peer " + std::to_string(tag);
  const auto packet = sacn::BuildDataPacket({CidOf(tag), name, priority, false},
                                            {universe, sequence, 0, terminated, false}, levels);
  return {packet.begin(), packet.end()};
}

TEST(NetEngineSacn, SendsBothUniversesToTheirGroupsAtTheSendPaceThenKeepsAlive) {
  SacnRig rig;
  rig.sacn.send = true;
  rig.Apply();
  rig.FillOutput(0, 11);
  rig.FillOutput(1, 22);
  rig.Open();
  const std::uint64_t start = rig.clock.now();
  rig.RunUntil(start + 3000);

  const auto first = DataSent(rig.out(), 7);
  const auto second = DataSent(rig.out(), 300);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first[0].to, (NetEndpoint{0xEFFF0007, 5568}));
  EXPECT_EQ(second[0].to, (NetEndpoint{0xEFFF012C, 5568}));
  EXPECT_EQ(first[0].view.cid, CidOf(0xC1));
  EXPECT_EQ(first[0].view.sourceName, "Stage left");
  EXPECT_EQ(first[0].view.priority, 120);
  EXPECT_EQ(first[0].view.levels[0], 11);
  EXPECT_EQ(first[0].view.levels[511], 11);
  EXPECT_EQ(second[0].view.levels[200], 22);
  EXPECT_EQ(rig.out().ttl(), 4);
  // Still levels: three packets at the send pace, then keep-alives 800 ms apart.
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[1].time - first[0].time, 40u);
  EXPECT_EQ(first[2].time - first[1].time, 40u);
  EXPECT_GE(first[3].time - first[2].time, 800u);
  EXPECT_LE(first.size(), 7u) << "full rate while nothing changed";

  // A change goes out at once, at the send pace again.
  const std::size_t before = first.size();
  rig.FillOutput(0, 99);
  rig.RunUntil(rig.clock.now() + 100);
  const auto after = DataSent(rig.out(), 7);
  ASSERT_GT(after.size(), before);
  EXPECT_EQ(after[before].view.levels[3], 99);
  EXPECT_LE(after[before].time - (start + 3000), 50u);
  for (std::size_t i = 1; i < after.size(); ++i)
    EXPECT_EQ(static_cast<std::uint8_t>(after[i].view.sequence - after[i - 1].view.sequence), 1) << i;
}

// Whatever the Art-Net side waits for (no box: a poll for TAVIR-Net boxes and 100 ms of waiting every
// third pass; a found network box: the send interval), the streams keep their pace.
TEST(NetEngineSacn, StreamsKeepTheSendPaceInEveryConnectionState) {
  struct Case {
    const char* state;
    bool usb, box;
  };
  for (const Case& c :
       {Case{"no box", false, false}, Case{"network box", false, true}, Case{"USB box", true, false}}) {
    SacnRig rig;
    rig.status.usbConnected = c.usb;
    rig.status.artNetConnected = c.box;
    rig.settings.sendInterval = 25;
    rig.sacn.send = true;
    rig.Apply();
    rig.Open();
    // The levels change every send interval, so every packet is due at the full pace.
    const std::uint64_t start = rig.clock.now();
    for (std::uint8_t level = 1; level <= 20; ++level)
      rig.clock.At(start + 25u * level, [&rig, level] { rig.FillOutput(0, level); });
    rig.RunUntil(start + 520);
    const auto sent = DataSent(rig.out(), 7);
    ASSERT_GE(sent.size(), 15u) << c.state;
    for (std::size_t i = 1; i < sent.size(); ++i)
      EXPECT_LE(sent[i].time - sent[i - 1].time, 27u) << c.state << ", packet " << i;
  }
}

// Art-Net's failure message is not for sACN: without its port, sACN still sends and says why it
// cannot receive.
TEST(NetEngineSacn, WithoutTheSacnPortItStillSendsAndSaysWhy) {
  SacnRig rig;
  rig.transport.sacnError = "UDP端口5568无法打开（bind: Address already in use）！";
  rig.sacn.send = true;
  rig.sacn.receive = true;
  rig.Apply();
  rig.Open();
  rig.RunUntil(rig.clock.now() + 200);
  EXPECT_TRUE(rig.failures.empty());
  EXPECT_FALSE(rig.net.openFailed());
  EXPECT_EQ(rig.net.SacnOpenError(), "UDP端口5568无法打开（bind: Address already in use）！");
  EXPECT_FALSE(DataSent(rig.out(), 7).empty());
  EXPECT_TRUE(rig.net.SacnSources().empty());
}

TEST(NetEngineSacn, DiscoveryEveryTenSecondsToTheDiscoveryGroup) {
  SacnRig rig;
  rig.sacn.send = true;
  rig.Apply();
  rig.Open();
  rig.RunUntil(rig.clock.now() + 25'000);
  const auto pages = DiscoverySent(rig.out());
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].to, (NetEndpoint{0xEFFFFAD6, 5568})) << "239.255.250.214, universe 64214";
  EXPECT_GE(pages[1].time - pages[0].time, 10'000u);
  EXPECT_LE(pages[1].time - pages[0].time, 10'050u);
  const auto view = std::get<sacn::DiscoveryView>(sacn::ParsePacket(pages[0].bytes));
  ASSERT_EQ(view.UniverseCount(), 2u);
  EXPECT_EQ(view.UniverseAt(0), 7);
  EXPECT_EQ(view.UniverseAt(1), 300);
}

TEST(NetEngineSacn, UnicastGoesToTheDestinationOnly) {
  SacnRig rig;
  rig.sacn.send = true;
  rig.sacn.multicast = false;
  rig.sacn.destination = kDestination;
  rig.Apply();
  rig.Open();
  rig.RunUntil(rig.clock.now() + 500);
  std::size_t sacnPackets = 0;
  for (const auto& s : rig.out().SentPackets()) {
    if (s.to.port != sacn::kPort) continue;
    ++sacnPackets;
    EXPECT_EQ(s.to.address, kDestination);
  }
  EXPECT_GE(sacnPackets, 6u);
  EXPECT_FALSE(DataSent(rig.out(), 300).empty());
}

// Every way a stream ends: three terminated packets per universe, one send interval apart, then
// silence.
TEST(NetEngineSacn, StreamsEndWithThreeTerminatedPackets) {
  struct Case {
    const char* how;
    std::function<void(SacnRig&)> end;
    bool passesAfter = true;  // the engine runs on (a stopping engine's thread ends)
  };
  const std::vector<Case> cases = {
      {"sending switched off",
       [](SacnRig& r) {
         r.sacn.send = false;
         r.Apply();
       }},
      {"network switched off", [](SacnRig& r) { r.settings.enabled = false; }},
      {"engine stopping", [](SacnRig& r) { r.net.EndSacnStreams(); }, false},
  };
  for (const Case& c : cases) {
    SacnRig rig;
    rig.sacn.send = true;
    rig.Apply();
    rig.FillOutput(0, 50);
    rig.Open();
    rig.RunUntil(rig.clock.now() + 300);
    c.end(rig);
    if (c.passesAfter) rig.RunUntil(rig.clock.now() + 2000);
    for (std::uint16_t universe : {std::uint16_t{7}, std::uint16_t{300}}) {
      const auto sent = DataSent(rig.out(), universe);
      ASSERT_GE(sent.size(), 3u) << c.how;
      EXPECT_EQ(Terminations(sent), 3u) << c.how << ", universe " << universe;
      for (std::size_t i = sent.size() - 3; i < sent.size(); ++i) {
        EXPECT_TRUE(sent[i].view.terminated()) << c.how << " packet " << i << " is not among the last";
        if (universe == 7) {
          EXPECT_EQ(sent[i].view.levels[0], 50) << c.how;
        }
      }
    }
  }
}

TEST(NetEngineSacn, ChangedUniverseEndsTheOldStreamBeforeTheNewOneStarts) {
  SacnRig rig;
  rig.sacn.send = true;
  rig.Apply();
  rig.Open();
  rig.RunUntil(rig.clock.now() + 300);
  rig.sacn.firstUniverse = 8;
  rig.Apply();
  rig.RunUntil(rig.clock.now() + 1000);
  const auto old = DataSent(rig.out(), 7);
  ASSERT_EQ(Terminations(old), 3u);
  ASSERT_FALSE(DataSent(rig.out(), 8).empty());
  // In the order sent: nothing of universe 8 before the last packet of universe 7.
  bool oldEnded = false;
  for (const auto& s : rig.out().SentPackets()) {
    const auto parsed = sacn::ParsePacket(s.bytes);
    const auto* view = std::get_if<sacn::DataView>(&parsed);
    if (view == nullptr) continue;
    if (view->universe == 7) {
      EXPECT_FALSE(oldEnded) << "universe 7 after its stream ended";
      oldEnded = view->terminated() && Terminations(old) == 3 && s.bytes == old.back().bytes;
    }
    if (view->universe == 8) {
      EXPECT_TRUE(oldEnded) << "universe 8 began before universe 7 ended";
    }
  }
  EXPECT_EQ(Terminations(DataSent(rig.out(), 300)), 3u) << "the whole source restarts";
}

TEST(NetEngineSacn, NewNamePriorityOrTtlGoOnInTheRunningStreams) {
  SacnRig rig;
  rig.sacn.send = true;
  rig.Apply();
  rig.FillOutput(0, 1);
  rig.Open();
  rig.RunUntil(rig.clock.now() + 100);
  rig.sacn.priority = 180;
  rig.sacn.sourceName = "Renamed";
  rig.sacn.ttl = 9;
  rig.Apply();
  rig.FillOutput(0, 2);
  rig.RunUntil(rig.clock.now() + 100);
  const auto sent = DataSent(rig.out(), 7);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(Terminations(sent), 0u);
  EXPECT_EQ(sent.back().view.priority, 180);
  EXPECT_EQ(sent.back().view.sourceName, "Renamed");
  EXPECT_EQ(static_cast<std::uint8_t>(sent.back().view.sequence - sent.front().view.sequence),
            sent.size() - 1)
      << "one stream, its sequence unbroken";
  EXPECT_EQ(rig.out().ttl(), 9);
}

TEST(NetEngineSacn, ReceiveJoinsTheGroupsOnTheAdapterAndRejoinsOnChange) {
  SacnRig rig;
  rig.sacn.receive = true;
  rig.Apply();
  rig.Open();
  rig.Passes(1);
  using Groups = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(rig.in().groups(), (Groups{{0xEFFF0007, kAdapterAddress}, {0xEFFF012C, kAdapterAddress}}));
  rig.sacn.secondUniverse = 9;
  rig.Apply();
  rig.Passes(1);
  EXPECT_EQ(rig.in().groups(), (Groups{{0xEFFF0007, kAdapterAddress}, {0xEFFF0009, kAdapterAddress}}));
  rig.sacn.receive = false;
  rig.Apply();
  rig.Passes(1);
  EXPECT_TRUE(rig.in().groups().empty());
}

TEST(NetEngineSacn, ReceivedLevelsReachTheOutputTheBoxAndTheFaders) {
  SacnRig rig;
  rig.sacn.receive = true;
  rig.Apply();
  rig.Open();
  rig.in().Queue(SourcePacket(1, 7, 100, 0, 40), {kPeer, 5568});
  rig.in().Queue(SourcePacket(1, 300, 100, 0, 60), {kPeer, 5568});
  rig.Passes(1);
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 40);
  EXPECT_EQ(rig.show->outputUniverses()[1][511], 60);
  ASSERT_EQ(rig.device.FramesOf(0).size(), 1u);
  ASSERT_EQ(rig.device.FramesOf(1).size(), 1u);
  EXPECT_EQ(rig.events.faderRefreshes.load(), 1) << "one refresh per step";
  EXPECT_EQ(rig.net.SacnCounters().merged, 2u);

  // Not while the console plays, as with Art-Net.
  rig.modes.playState = PlayState::Playing;
  rig.in().Queue(SourcePacket(1, 7, 100, 1, 41), {kPeer, 5568});
  rig.Passes(1);
  EXPECT_EQ(rig.show->outputUniverses()[0][0], 40);
}

TEST(NetEngineSacn, TakesOnlyWhatArrivedOnTheAdapterAndWasNotSentByThisMachine) {
  struct Case {
    NetEndpoint from;
    unsigned arrivedOn;
    bool taken;
  };
  for (const Case& c : {Case{{kPeer, 5568}, testing::kFakeAdapterInterface, true},
                        Case{{kAdapterAddress, kNetSourcePort}, testing::kFakeAdapterInterface, false},
                        Case{{kPeer, 5568}, testing::kFakeAdapterInterface + 1, false}}) {
    SacnRig rig;
    rig.sacn.receive = true;
    rig.Apply();
    rig.Open();
    rig.in().Queue(SourcePacket(1, 7, 100, 0, 40), c.from, c.arrivedOn);
    rig.Passes(1);
    EXPECT_EQ(rig.show->outputUniverses()[0][0], c.taken ? 40 : 0) << c.from.address << " " << c.arrivedOn;
  }
}

TEST(NetEngineSacn, FollowsTheHigherPriorityAndFallsBackWhenItEndsOrFallsSilent) {
  struct Case {
    const char* how;
    bool terminates;  // otherwise it stops sending and times out
  };
  for (const Case& c : {Case{"terminated", true}, Case{"timed out", false}}) {
    SacnRig rig;
    rig.sacn.receive = true;
    rig.Apply();
    rig.Open();
    std::uint8_t low = 0, high = 0;
    const auto both = [&](bool withHigh) {
      rig.in().Queue(SourcePacket(1, 7, 100, low++, 30), {kPeer, 5568});
      if (withHigh) rig.in().Queue(SourcePacket(2, 7, 150, high++, 200), {kPeer + 1, 5568});
      rig.RunUntil(rig.clock.now() + 200);
    };
    both(false);
    EXPECT_EQ(rig.show->outputUniverses()[0][5], 30) << c.how;
    both(true);
    EXPECT_EQ(rig.show->outputUniverses()[0][5], 200) << c.how;
    both(false);
    EXPECT_EQ(rig.show->outputUniverses()[0][5], 200) << c.how << ": a silent source holds until its timeout";
    rig.RunUntil(rig.clock.now() + 300);
    const auto listed = rig.net.SacnSources();
    ASSERT_EQ(listed.size(), 2u) << c.how;
    if (c.terminates) rig.in().Queue(SourcePacket(2, 7, 150, high++, 200, true), {kPeer + 1, 5568});
    // The low source keeps sending; the high one is gone at once or after 2.5 s of silence.
    for (int i = 0; i < (c.terminates ? 1 : 14); ++i) both(false);
    EXPECT_EQ(rig.show->outputUniverses()[0][5], 30) << c.how;
    rig.RunUntil(rig.clock.now() + 300);
    const auto after = rig.net.SacnSources();
    ASSERT_EQ(after.size(), 1u) << c.how;
    EXPECT_EQ(after[0].cid, CidOf(1));
  }
}

TEST(NetEngineSacn, LiveListNamesEachSourceWithItsAddressPriorityAndUniverses) {
  SacnRig rig;
  rig.sacn.receive = true;
  rig.Apply();
  rig.Open();
  for (std::uint8_t s = 0; s < 10; ++s) {
    rig.in().Queue(SourcePacket(1, 7, 90, s, 1), {kPeer, 5568});
    rig.in().Queue(SourcePacket(1, 300, 110, s, 1), {kPeer, 5568});
    rig.RunUntil(rig.clock.now() + 100);
  }
  rig.RunUntil(rig.clock.now() + 300);
  const auto sources = rig.net.SacnSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].name, "peer 1");
  EXPECT_EQ(sources[0].address, kPeer);
  EXPECT_EQ(sources[0].priority, 110);
  EXPECT_EQ(sources[0].universes, (std::vector<std::uint16_t>{7, 300}));
  EXPECT_GT(sources[0].packetsPerSecond, 0u);
}

}  // namespace
}  // namespace tavir
