// The network engine as the console runs it: its own thread, started with the console and ended
// at shutdown, on fake sockets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/core/console.h"
#include "console/core/network/sacn_packets.h"
#include "tests/console/core/network/fake_net_transport.h"
#include "tests/console/core/support/console_host_fixture.h"

namespace tavir {
namespace {

class ConsoleNetworkTest : public testing::ConsoleHostFixture {
 protected:
  testing::FakeNetTransport transport;

  ConsoleHost NetHost() {
    ConsoleHost h = host;
    h.netTransport = &transport;
    return h;
  }
  // Waits (up to a generous bound, so a hang fails instead of blocking) until `done` holds.
  template <typename Fn>
  static bool Eventually(Fn done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }
};

TEST_F(ConsoleNetworkTest, SwitchingTheNetworkOnAtRunTimeStartsTheEngine) {
  Console console(NetHost());
  console.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(transport.opens(), 0) << "idle while the network function is off";
  console.netSettings().enabled = true;
  ASSERT_TRUE(Eventually([&] { return console.netEngine().opened(); }));
  EXPECT_EQ(transport.opens(), 1);
  EXPECT_EQ(transport.openedOn().displayText, "[127.0.0.1]lo") << "an adapter the transport offers";
  console.Shutdown();
}

TEST_F(ConsoleNetworkTest, SettingsFileSwitchesItOnAtStartAndShutdownEndsIt) {
  ProfileFile settings(folder / "Setting.ini");
  ASSERT_TRUE(settings.WriteString("IPNET", "NET_EN", "1"));
  Console console(NetHost());
  console.Start();
  EXPECT_TRUE(console.netSettings().enabled.load());
  // `opened` is set after the sockets exist, so the test may look at them from then on.
  ASSERT_TRUE(Eventually([&] { return console.netEngine().opened(); }));
  ASSERT_TRUE(Eventually([&] { return !transport.sender->SentPackets().empty(); }))
      << "the engine announces itself to TAVIR-Net boxes";
  console.Shutdown();
  const std::size_t sent = transport.sender->SentPackets().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(transport.sender->SentPackets().size(), sent) << "nothing is sent after shutdown";
}

// The SACN section switches sACN on at start; the window changes the settings and reads the live list
// while the engine's thread runs; at shutdown every stream ends with its termination packets.
TEST_F(ConsoleNetworkTest, SacnFromTheSettingsFileRunsOnTheEngineThreadAndEndsItsStreamsAtShutdown) {
  ProfileFile settings(folder / "Setting.ini");
  ASSERT_TRUE(settings.WriteString("IPNET", "NET_EN", "1"));
  ASSERT_TRUE(settings.WriteString("SACN", "SEND_EN", "1"));
  ASSERT_TRUE(settings.WriteString("SACN", "RECV_EN", "1"));
  ASSERT_TRUE(settings.WriteString("SACN", "UNIVERSE1", "21"));
  Console console(NetHost());
  console.Start();
  ASSERT_TRUE(Eventually([&] { return console.netEngine().opened(); }));
  const auto universesSent = [&] {
    std::vector<std::pair<std::uint16_t, bool>> sent;  // universe, terminated
    for (const auto& packet : transport.sender->SentPackets()) {
      const auto parsed = sacn::ParsePacket(packet.bytes);
      if (const auto* data = std::get_if<sacn::DataView>(&parsed))
        sent.emplace_back(data->universe, data->terminated());
    }
    return sent;
  };
  const auto sentFor = [&](std::uint16_t universe) {
    std::vector<bool> terminated;
    for (const auto& [u, t] : universesSent())
      if (u == universe) terminated.push_back(t);
    return terminated;
  };
  ASSERT_TRUE(Eventually([&] { return !sentFor(21).empty(); }));
  SacnSettings changed = console.netEngine().sacnSettings();
  changed.firstUniverse = 22;
  console.netEngine().SetSacnSettings(changed);
  ASSERT_TRUE(Eventually([&] {
    (void)console.netEngine().SacnSources();
    (void)console.netEngine().SacnCounters();
    return !sentFor(22).empty();
  }));
  console.Shutdown();
  // The whole source restarted with the new universe, so universe 2 ended twice.
  for (const auto& [universe, ends] : {std::pair{21, 3}, std::pair{22, 3}, std::pair{2, 6}}) {
    const std::vector<bool> terminated = sentFor(static_cast<std::uint16_t>(universe));
    ASSERT_GE(terminated.size(), 3u) << universe;
    EXPECT_EQ(std::count(terminated.begin(), terminated.end(), true), ends) << universe;
    EXPECT_TRUE(terminated.back() && terminated[terminated.size() - 2] && terminated[terminated.size() - 3])
        << "the stream of universe " << universe << " ends with its termination packets";
  }
}

}  // namespace
}  // namespace tavir
