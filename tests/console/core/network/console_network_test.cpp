// The network engine as the console runs it: its own thread, started with the console and ended
// at shutdown, on fake sockets.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/core/console.h"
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

}  // namespace
}  // namespace tavir
