#include "console/core/network/net_settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

// Adapter records and settings texts only: these tests open no socket, so the addresses are text.
std::vector<NetAdapter> TwoAdapters() {
  return {MakeAdapter(0x0A000001, 0xFF000000, "eth0"), MakeAdapter(0xC0A80105, 0xFFFFFF00, "wlan0")};
}

class NetSettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  ProfileFile file{dir / "Setting.ini"};
  NetSettings settings;

  void Set(const char* key, const std::string& value) { ASSERT_TRUE(file.WriteString("IPNET", key, value)); }
};

TEST(NetAdapterTest, DisplayTextAndBroadcast) {
  const NetAdapter adapter = MakeAdapter(0xC0A80105, 0xFFFFFF00, "wlan0");
  EXPECT_EQ(adapter.displayText, "[192.168.1.5]wlan0");
  EXPECT_EQ(adapter.broadcast, 0xC0A801FFu);
  EXPECT_EQ(DottedAddress(0x0A0B0C0D), "10.11.12.13");
  EXPECT_EQ(ParseDottedAddress("10.11.12.13"), 0x0A0B0C0Du);
  for (const char* bad : {"", "10.11.12", "10.11.12.256", "a.b.c.d", "10.11.12.13 x"}) {
    EXPECT_FALSE(ParseDottedAddress(bad)) << bad;
  }
}

TEST(NetAdapterTest, SystemListHasAtMostTenIpv4Entries) {
  const auto adapters = ListIpv4Adapters();
  EXPECT_LE(adapters.size(), kMaxAdapters);
  for (const NetAdapter& a : adapters) {
    EXPECT_EQ(a.displayText, "[" + DottedAddress(a.address) + "]" + a.name);
  }
}

TEST(NetAdapterTest, AdaptersAreTheAddressesOfInterfacesThatAreUpAndNotLoopback) {
  auto local = [](std::uint32_t address, const char* name, bool loopback, bool up) {
    return LocalIpv4Address{address, 0xFFFFFF00, name, 1, loopback, up};
  };
  std::vector<LocalIpv4Address> addresses = {local(0x7F000001, "lo", true, true),
                                             local(0x0A000001, "eth0", false, false),
                                             local(0xC0A80105, "wlan0", false, true)};
  for (std::uint32_t i = 0; i < 12; ++i)
    addresses.push_back(local(0xAC100001 + (i << 8), "eth1", false, true));
  const auto adapters = AdaptersAmong(addresses);
  ASSERT_EQ(adapters.size(), kMaxAdapters);
  EXPECT_EQ(adapters[0].displayText, "[192.168.1.5]wlan0");
  EXPECT_EQ(adapters[1].displayText, "[172.16.0.1]eth1");
  EXPECT_EQ(adapters[9].displayText, "[172.16.8.1]eth1");
}

TEST_F(NetSettingsTest, LoadRulesOfEveryKey) {
  struct Case {
    const char* key;
    const char* stored;
    int loaded;
  };
  const Case cases[] = {
      {"NET", "127", 127},          {"NET", "128", 0},
      {"NET", "383", 127},          {"NET", "200", 0},
      {"SUBNET", "15", 15},         {"SUBNET", "16", 0},
      {"UNIVERSE", "15", 15},       {"UNIVERSE", "99", 0},
      {"SEND_FRQ", "15", 25},       {"SEND_FRQ", "20", 20},
      {"SEND_FRQ", "500", 500},     {"SEND_FRQ", "501", 25},
      {"SEND_FRQ", "x", 25},        {"NET_EN", "1", 1},
      {"NET_EN", "0", 0},           {"USBLinkSend_EN", "3", 1},
      {"LOCKRECARTNET_EN", "1", 1},
  };
  for (const Case& c : cases) {
    Set(c.key, c.stored);
    LoadNetSettings(file, TwoAdapters(), settings);
    const std::string key = c.key;
    const int loaded = key == "NET"              ? settings.net.load()
                       : key == "SUBNET"         ? settings.subNet.load()
                       : key == "UNIVERSE"       ? settings.universe.load()
                       : key == "SEND_FRQ"       ? settings.sendInterval.load()
                       : key == "NET_EN"         ? settings.enabled.load()
                       : key == "USBLinkSend_EN" ? settings.sendArtNet.load()
                                                 : settings.receiveArtNet.load();
    EXPECT_EQ(loaded, c.loaded) << c.key << "=" << c.stored;
  }
}

TEST_F(NetSettingsTest, MissingSectionGivesDefaults) {
  LoadNetSettings(file, TwoAdapters(), settings);
  EXPECT_FALSE(settings.enabled.load());
  EXPECT_EQ(settings.sendInterval.load(), 25);
  EXPECT_EQ(settings.selectedAdapter.load(), 0);
  EXPECT_EQ(settings.destination.load(), 0x0AFFFFFFu) << "the chosen adapter's broadcast address";
}

TEST_F(NetSettingsTest, AdapterIsMatchedByDisplayTextElseFirstWithAnAddress) {
  Set("SEL_NETCARD", "[192.168.1.5]wlan0");
  LoadNetSettings(file, TwoAdapters(), settings);
  EXPECT_EQ(settings.selectedAdapter.load(), 1);

  Set("SEL_NETCARD", "[192.168.1.6]wlan0");
  auto adapters = TwoAdapters();
  adapters.insert(adapters.begin(), MakeAdapter(0, 0, "down0"));
  LoadNetSettings(file, adapters, settings);
  EXPECT_EQ(settings.selectedAdapter.load(), 1) << "skips the adapter without an address";

  LoadNetSettings(file, {}, settings);
  EXPECT_EQ(settings.selectedAdapter.load(), -1);
  EXPECT_EQ(settings.SelectedAdapter().address, 0u);
}

TEST_F(NetSettingsTest, AdapterListKeepsTheFirstTen) {
  std::vector<NetAdapter> many;
  for (std::uint32_t i = 0; i < 12; ++i) many.push_back(MakeAdapter(0x0A000001 + (i << 8), 0xFFFFFF00, "e"));
  LoadNetSettings(file, many, settings);
  EXPECT_EQ(settings.adapterList.size(), 10u);
}

TEST_F(NetSettingsTest, SaveWritesEveryKeyAsText) {
  Set("SEL_NETCARD", "[192.168.1.5]wlan0");
  LoadNetSettings(file, TwoAdapters(), settings);
  settings.enabled = true;
  settings.sendArtNet = false;
  settings.receiveArtNet = true;
  settings.destination = 0xC0A80164;
  settings.net = 100;
  settings.subNet = 7;
  settings.universe = 15;
  settings.sendInterval = 40;
  ASSERT_TRUE(SaveNetSettings(settings, file));
  const std::pair<const char*, const char*> expected[] = {{"NET_EN", "1"},
                                                          {"USBLinkSend_EN", "0"},
                                                          {"LOCKRECARTNET_EN", "1"},
                                                          {"SEL_NETCARD", "[192.168.1.5]wlan0"},
                                                          {"TO_IPADDR", "192.168.1.100"},
                                                          {"NET", "100"},
                                                          {"SUBNET", "7"},
                                                          {"UNIVERSE", "15"},
                                                          {"SEND_FRQ", "40"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(file.ReadString("IPNET", key, "?"), value) << key;

  NetSettings reloaded;
  LoadNetSettings(file, TwoAdapters(), reloaded);
  EXPECT_EQ(reloaded.destination.load(), 0xC0A80164u);
  EXPECT_EQ(reloaded.universe.load(), 15);
}

}  // namespace
}  // namespace tavir
