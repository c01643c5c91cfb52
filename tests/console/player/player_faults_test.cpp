// The player through network faults, with real sockets in network namespaces the tests make: the
// adapter of its sACN output going away and coming back, and olad restarting under its OLA output.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <set>

#include "common/profile_file.h"
#include "console/core/network/net_settings.h"
#include "console/core/network/sacn_packets.h"
#include "console/core/network/sacn_settings.h"
#include "console/core/network/udp_socket.h"
#include "console/core/output/ola/ola_link.h"
#include "console/core/output/ola/ola_settings.h"
#include "tests/console/core/network/namespaced_rig.h"
#include "tests/console/core/network/ola_daemon.h"
#include "tests/console/player/player_rig.h"

namespace tavir {
namespace {

using testing::NamespacedTransport;
using testing::NetNamespaces;
using testing::OlaDaemon;
using testing::PlayerRig;
using testing::TurnUntil;

constexpr std::chrono::seconds kRecoveryBound{10};  // only a player that never recovers reaches it

class PlayerFaults : public ::testing::Test, protected PlayerRig {
 protected:
  void Set(const char* section, const char* key, const std::string& value) {
    ProfileFile settings(folder / "Setting.ini");
    ASSERT_TRUE(settings.WriteString(section, key, value).ok());
  }
  void TurnFor(PlayerService& player, std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    TurnUntil(player, [&] { return std::chrono::steady_clock::now() >= until; });
  }
  // Still on the program it was given, playing it.
  void ExpectStillPlaying(PlayerService& player, const std::string& program) {
    EXPECT_TRUE(player.session().Playing()) << logText.str();
    ASSERT_TRUE(player.session().current());
    EXPECT_EQ(player.session().current()->filename(), program);
  }
};

// What an sACN receiver in the other namespace sees of universe 1: channel 1 of each data packet.
class SacnWatcher {
 public:
  explicit SacnWatcher(const std::string& netns) {
    NetNamespaces::RunIn(netns, [&] {
      if (auto opened = UdpSocket::Open({0, sacn::kPort, true, false, 1 << 20}))
        socket_ = std::move(opened).value();
    });
  }
  bool opened() const { return socket_ != nullptr; }
  // The levels of channel 1 that arrived since the last call.
  std::multiset<int> Take() {
    std::multiset<int> levels;
    socket_->Drain([&](const Datagram& datagram) {
      const auto parsed = sacn::ParsePacket(datagram.bytes);
      const auto* data = std::get_if<sacn::DataView>(&parsed);
      if (data != nullptr && data->universe == 1 && !data->terminated() && !data->levels.empty())
        levels.insert(data->levels[0]);
    });
    return levels;
  }
  // Drains until both levels have arrived.
  bool SawBoth(int first, int second) {
    const auto levels = Take();
    seenFirst_ = seenFirst_ || levels.count(first) > 0;
    seenSecond_ = seenSecond_ || levels.count(second) > 0;
    return seenFirst_ && seenSecond_;
  }
  void Forget() { seenFirst_ = seenSecond_ = false; }

 private:
  std::unique_ptr<UdpSocket> socket_;
  bool seenFirst_ = false, seenSecond_ = false;
};

TEST_F(PlayerFaults, SacnOutputReachesTheAdapterAgainWhenItComesBack) {
  constexpr int kLow = 50, kHigh = 150;
  WriteProgram("blink.shw", {{10, 0, kLow}, {10, 0, kHigh}});
  // The adapter's link goes down, or its address goes (a lost DHCP lease), and then comes back.
  const struct {
    const char* name;
    int subnet;
    bool link;
  } faults[] = {{"link down and up", 40, true}, {"address lost and given back", 41, false}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    NetNamespaces spaces(fault.subnet);
    ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
    const std::string ip = "ip -n " + spaces.nameA() + " ";
    const std::uint32_t own = NetNamespaces::AddressA(fault.subnet);
    const std::string address =
        DottedAddress(own) + "/24 broadcast " + DottedAddress(own | 0xFF) + " dev " + spaces.vethA();
    const std::string away = fault.link ? "link set " + spaces.vethA() + " down" : "addr del " + address;
    const std::string back = fault.link ? "link set " + spaces.vethA() + " up" : "addr add " + address;
    NamespacedTransport transport(spaces.nameA());
    Set(kNetSection, kNetEnabledKey, "1");
    Set(kSacnSection, kSacnSendKey, "1");
    Set(kSacnSection, kSacnMulticastKey, "0");
    Set(kSacnSection, kSacnDestinationKey, DottedAddress(NetNamespaces::AddressB(fault.subnet)));
    SacnWatcher watcher(spaces.nameB());
    ASSERT_TRUE(watcher.opened());
    PlayerHost host = Host();
    host.netTransport = &transport;
    PlayerService player(host, PlayRequest{Chases("blink.shw"), true});
    player.Start();
    ASSERT_TRUE(TurnUntil(
        player, [&] { return watcher.SawBoth(kLow, kHigh); }, kRecoveryBound))
        << "the program goes out before the fault\n"
        << logText.str();

    ASSERT_EQ(NetNamespaces::RunAll({ip + away}), "");
    TurnFor(player, std::chrono::milliseconds(200));
    watcher.Take();  // what was under way when the adapter went
    TurnFor(player, std::chrono::milliseconds(300));
    EXPECT_TRUE(watcher.Take().empty()) << "nothing crosses while the adapter is away";

    ASSERT_EQ(NetNamespaces::RunAll({ip + back}), "");
    watcher.Forget();
    EXPECT_TRUE(TurnUntil(
        player, [&] { return watcher.SawBoth(kLow, kHigh); }, kRecoveryBound))
        << "the program goes out again, still changing\n"
        << logText.str();
    ExpectStillPlaying(player, "blink.shw");
    player.Stop();
  }
}

TEST_F(PlayerFaults, OlaOutputReachesARestartedOladWithTheLevelsOfTheProgram) {
  constexpr int kSubnet = 42, kUniverse = 7, kLevel = 173;
  // One steady scene: after the restart only a frame sent again brings its level to the new olad.
  WriteProgram("steady.shw", {{60000, 0, kLevel}, {60000, 0, kLevel}});
  NetNamespaces spaces(kSubnet);
  ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
  Set(kOlaSection, kOlaEnabledKey, "1");
  Set(kOlaSection, kOlaUniverse1Key, std::to_string(kUniverse));
  std::unique_ptr<OlaDaemon> ola;
  const auto startOlad = [&] {
    ola = std::make_unique<OlaDaemon>(spaces.nameB(), NetNamespaces::AddressB(kSubnet));
    ASSERT_TRUE(ola->started()) << "olad (Debian package ola) could not be started";
    // olad keeps the levels of a universe only while a port is patched to it.
    ASSERT_TRUE(testing::Eventually([&] {
      return ola->Client("ola_patch -d 1 -p 0 -u " + std::to_string(kUniverse));
    })) << "olad did not come up:\n"
        << ola->Log();
  };
  const auto levelReachedOla = [&] {
    const auto levels = ola->RecordedLevels(kUniverse);
    return !levels.empty() && levels[0] == kLevel;
  };
  ASSERT_NO_FATAL_FAILURE(startOlad());
  PlayerHost host = Host();
  const std::string netns = spaces.nameB();
  host.olaLinks = [netns](std::uint16_t port) {
    NetNamespaces::Enter(netns);  // the OLA output's own thread makes its link
    return MakeOlaStreamingLink(port);
  };
  PlayerService player(host, PlayRequest{Chases("steady.shw"), true});
  player.Start();
  ASSERT_TRUE(TurnUntil(
      player, [&] { return player.console().olaOutput().connected(); }, kRecoveryBound))
      << ola->Log();

  ASSERT_EQ(::kill(ola->pid(), SIGKILL), 0);  // olad dies without a word
  ola.reset();
  ASSERT_TRUE(TurnUntil(
      player, [&] { return !player.console().olaOutput().connected(); }, kRecoveryBound))
      << "the output notices that olad has gone";
  ASSERT_NO_FATAL_FAILURE(startOlad());
  EXPECT_TRUE(TurnUntil(player, levelReachedOla, kRecoveryBound))
      << "the restarted olad gets the program's level\n"
      << logText.str() << ola->Log();
  EXPECT_TRUE(player.console().olaOutput().connected());
  ExpectStillPlaying(player, "steady.shw");
  EXPECT_EQ(Output(player.console(), 0), kLevel);
  player.Stop();
}

}  // namespace
}  // namespace tavir
