/*
 * Checks loading and saving of the remote section of a profile file. A missing section loads as
 * everything off with default ports, and a saved RemoteSettings loads back equal. Bad entries are
 * repaired on load: ports fall back to their defaults and OSC sender addresses that cannot be
 * parsed are dropped.
 */
#include "console/core/remote/remote_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

TEST(RemoteSettingsTest, MissingSectionIsOffOnLoopbackWithDefaultPorts) {
  testing::TempDir dir;
  ProfileFile file(dir.path() / "Setting.ini");
  const RemoteSettings settings = LoadRemoteSettings(file);
  EXPECT_FALSE(settings.http);
  EXPECT_FALSE(settings.osc);
  EXPECT_FALSE(settings.allowNetwork);
  EXPECT_EQ(settings.httpPort, kRemoteDefaultHttpPort);
  EXPECT_EQ(settings.oscPort, kRemoteDefaultOscPort);
  EXPECT_TRUE(settings.oscSenders.empty());
}

TEST(RemoteSettingsTest, SavedSettingsLoadBackUnchanged) {
  testing::TempDir dir;
  ProfileFile file(dir.path() / "Setting.ini");
  RemoteSettings saved;
  saved.http = true;
  saved.httpPort = 8088;
  saved.osc = true;
  saved.oscPort = 53000;
  saved.allowNetwork = true;
  // Senders are held as 32-bit IPv4 addresses with the first octet in the high byte.
  saved.oscSenders = {0xC0A8010A, 0x0A000002};
  saved.faderLevels = true;
  ASSERT_TRUE(SaveRemoteSettings(saved, file));
  EXPECT_EQ(LoadRemoteSettings(ProfileFile(dir.path() / "Setting.ini")), saved);
}

TEST(RemoteSettingsTest, BadPortsTakeDefaultsAndBadSendersAreLeftOut) {
  testing::TempDir dir;
  ProfileFile file(dir.path() / "Setting.ini");
  // 70000 lies past the 16-bit port range and -3 is negative, so both ports load as defaults.
  ASSERT_TRUE(file.WriteString(kRemoteSection, kRemoteHttpPortKey, "70000"));
  ASSERT_TRUE(file.WriteString(kRemoteSection, kRemoteOscPortKey, "-3"));
  ASSERT_TRUE(file.WriteString(kRemoteSection, kRemoteOscSendersKey,
                               " 10.0.0.7 ,host.example,1.2.3,,192.168.1.300, 127.0.0.1"));
  const RemoteSettings settings = LoadRemoteSettings(file);
  EXPECT_EQ(settings.httpPort, kRemoteDefaultHttpPort);
  EXPECT_EQ(settings.oscPort, kRemoteDefaultOscPort);
  EXPECT_EQ(settings.oscSenders, (std::vector<std::uint32_t>{0x0A000007, 0x7F000001}));
}

}  // namespace
}  // namespace tavir
