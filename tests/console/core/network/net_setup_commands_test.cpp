#include "console/core/network/net_setup_commands.h"

#include <gtest/gtest.h>

#include "tests/console/core/network/fake_net_transport.h"
#include "tests/console/core/network/kept_show.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

struct SetupRig : testing::KeptShowRig {
  testing::TempDir dir;
  ProfileFile file{dir / "Setting.ini"};
  NetSettings settings;
  testing::FakeNetTransport transport;
  NetEngine net{settings, NetEngineLinks{*show, modes, status, device, engine}, transport, clock};
  NetSetupCommands commands{settings, net, file, port};

  SetupRig() {
    settings.adapterList = {MakeAdapter(0xC0A80105, 0xFFFFFF00, "wlan0")};
    settings.selectedAdapter = 0;
  }
};

TEST(NetSetupCommands, IntervalTextRule) {
  struct Case {
    const char* text;
    int kept;
  };
  for (const Case& c : {Case{"5", 25}, Case{"20", 20}, Case{"500", 500}, Case{"501", 25}, Case{"", 25},
                        Case{"abc", 25}, Case{" 40", 40}, Case{"-30", 25}, Case{"99999999999", 25}}) {
    EXPECT_EQ(ParseSendInterval(c.text), c.kept) << c.text;
  }
}

TEST(NetSetupCommands, ClosingWritesTheSectionResetsTheCountAndAlwaysShowsTheRestartNotice) {
  SetupRig rig;
  rig.settings.destination = 0xC0A801FF;
  rig.settings.universe = 3;
  rig.net.counters().receivedArtDmxCount = 1234;
  EXPECT_EQ(rig.commands.Close("7"), 25);
  EXPECT_EQ(rig.settings.sendInterval.load(), 25);
  EXPECT_EQ(rig.net.counters().receivedArtDmxCount.load(), 0u);
  EXPECT_EQ(rig.file.ReadString("IPNET", "SEND_FRQ", ""), "25");
  EXPECT_EQ(rig.file.ReadString("IPNET", "TO_IPADDR", ""), "192.168.1.255");
  EXPECT_EQ(rig.file.ReadString("IPNET", "SEL_NETCARD", ""), "[192.168.1.5]wlan0");
  EXPECT_EQ(rig.file.ReadString("IPNET", "UNIVERSE", ""), "3");
  EXPECT_EQ(rig.file.ReadString("IPNET", "NET_EN", ""), "0");
  const auto message = rig.port.LastMessage();
  EXPECT_EQ(message.text, "如变更IP或网卡，必须重启软件后 才生效!");
  EXPECT_EQ(message.caption, "TAVIR");
  EXPECT_EQ(rig.commands.Close("30"), 30);
  EXPECT_EQ(rig.port.Messages().size(), 2u);
}

TEST(NetSetupCommands, OnlyAWholeDestinationAddressIsTaken) {
  struct Case {
    const char* text;
    std::uint32_t destination;  // what the setting holds afterwards
    bool taken;
  };
  const Case cases[] = {{"10.1.2.3", 0x0A010203, true},
                        {"10.1.2", 0x0A010203, false},
                        {"", 0x0A010203, false},
                        {"10.1.2.", 0x0A010203, false},
                        {"192.168.1.255", 0xC0A801FF, true}};
  SetupRig rig;
  for (const Case& c : cases) {
    const std::size_t messages = rig.port.Messages().size();
    EXPECT_EQ(rig.commands.TakeDestination(c.text), c.taken) << c.text;
    EXPECT_EQ(rig.settings.destination.load(), c.destination) << c.text;
    if (c.taken) {
      EXPECT_EQ(rig.port.Messages().size(), messages) << c.text;
    } else {
      ASSERT_EQ(rig.port.Messages().size(), messages + 1) << c.text;
      EXPECT_EQ(rig.port.LastMessage().text,
                "广播或接收设备IP不完整，请输入完整的IP地址（如192.168.1.255）！");
      EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
    }
  }
}

TEST(NetSetupCommands, MenuWarnsFirstOnlyWhenTheNetworkIsOnAndItsSocketsFailed) {
  SetupRig rig;
  rig.settings.enabled = true;
  rig.commands.BeforeShowing();
  EXPECT_TRUE(rig.port.Messages().empty()) << "the engine has not opened yet";
  rig.transport.artNetError = "UDP端口6454无法打开（bind: Address already in use）！";
  rig.net.OpenAndAnnounce();
  rig.commands.BeforeShowing();
  ASSERT_EQ(rig.port.Messages().size(), 1u);
  EXPECT_EQ(rig.port.LastMessage().text,
            "初始化网络失败!无法接收Art-Net信号！UDP端口6454无法打开（bind: Address already in use）！");
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
  rig.settings.enabled = false;
  rig.commands.BeforeShowing();
  EXPECT_EQ(rig.port.Messages().size(), 1u);
}

}  // namespace
}  // namespace tavir
