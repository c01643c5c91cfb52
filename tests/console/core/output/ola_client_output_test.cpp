// The console's OLA output and input against a real olad, run by the test in a network namespace of
// its own (its client port is then the default one without clashing with an olad of the machine);
// the console's side reaches it from threads that enter that namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <memory>

#include "console/core/console.h"
#include "console/core/output/ola/ola_input_link.h"
#include "console/core/output/ola/ola_settings.h"
#include "tests/console/core/network/namespaced_rig.h"
#include "tests/console/core/network/net_namespaces.h"
#include "tests/console/core/network/ola_daemon.h"
#include "tests/console/core/support/console_host_fixture.h"

namespace tavir {
namespace {

using testing::Eventually;
using testing::NetNamespaces;
using testing::OlaDaemon;

constexpr int kSubnet = 20;
constexpr int kFirstUniverse = 5;
constexpr int kSecondUniverse = 6;

class OlaClientOutput : public testing::ConsoleHostFixture {
 protected:
  NetNamespaces spaces{kSubnet};
  std::unique_ptr<OlaDaemon> ola;

  void SetUp() override {
    ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
    // The OLA output's and input's threads make their links, so they live in the daemon's namespace.
    host.olaLinks = [this](std::uint16_t olaPort) {
      EnterDaemonNamespace();
      return MakeOlaStreamingLink(olaPort);
    };
    host.olaInputLinks = [this](std::uint16_t olaPort) {
      EnterDaemonNamespace();
      return MakeOlaClientInputLink(olaPort);
    };
    ProfileFile settings(folder / "Setting.ini");
    ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaEnabledKey, "1").ok());
    ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaUniverse1Key, std::to_string(kFirstUniverse)).ok());
    ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaUniverse2Key, std::to_string(kSecondUniverse)).ok());
  }

  void EnterDaemonNamespace() const {
    const int fd = ::open(("/var/run/netns/" + spaces.nameB()).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) std::abort();  // the namespace was made in SetUp
    ::close(fd);
  }

  void StartOlad() {
    ola = std::make_unique<OlaDaemon>(spaces.nameB(), NetNamespaces::AddressB(kSubnet));
    ASSERT_TRUE(ola->started()) << "olad (Debian package ola) could not be started";
    std::string devices;
    ASSERT_TRUE(Eventually([&] {
      return ola->Client("ola_dev_info", &devices) && devices.find("ArtNet") != std::string::npos;
    })) << "olad did not come up:\n"
        << ola->Log();
    // olad keeps the levels of a universe only while a port is patched to it.
    ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 0 -u " + std::to_string(kFirstUniverse)));
    ASSERT_TRUE(ola->Client("ola_patch -d 1 -p 1 -u " + std::to_string(kSecondUniverse)));
  }

  // Output universes 0 and 1 get a pattern of their own and are sent.
  static void PlayPattern(Console& console) {
    {
      std::lock_guard lock(console.show().outputMutex);
      for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
        console.show().outputUniverses()[0][c] = static_cast<std::uint8_t>(c % 251);
        console.show().outputUniverses()[1][c] = static_cast<std::uint8_t>(255 - c % 200);
      }
    }
    console.pump().SendOutput();
  }

  static void ExpectPattern(const std::vector<int>& first, const std::vector<int>& second) {
    ASSERT_EQ(first.size(), kChannelsPerUniverse);
    ASSERT_EQ(second.size(), kChannelsPerUniverse);
    for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
      EXPECT_EQ(first[c], static_cast<int>(c % 251)) << "channel " << c + 1;
      EXPECT_EQ(second[c], static_cast<int>(255 - c % 200)) << "channel " << c + 1;
    }
  }
};

TEST_F(OlaClientOutput, LevelsPlayedByTheConsoleAppearInTheChosenOlaUniverses) {
  StartOlad();
  Console console(host);
  console.Start();
  ASSERT_TRUE(Eventually([&] { return console.olaOutput().connected(); })) << ola->Log();
  EXPECT_EQ(console.olaOutput().StatusText(),
            std::string(kOlaConnectedText) + "，控台宇宙1→OLA宇宙5，控台宇宙2→OLA宇宙6");
  PlayPattern(console);
  ExpectPattern(ola->RecordedLevels(kFirstUniverse), ola->RecordedLevels(kSecondUniverse));
}

TEST_F(OlaClientOutput, WithoutOladTheStatusSaysSoAndOutputFlowsOnceItStarts) {
  Console console(host);
  console.Start();
  ASSERT_TRUE(Eventually([&] { return console.olaOutput().StatusText() == kOlaAbsentText; }));
  PlayPattern(console);  // neither blocks nor fails while olad is absent
  EXPECT_FALSE(console.olaOutput().connected());

  StartOlad();
  ASSERT_TRUE(Eventually([&] { return console.olaOutput().connected(); })) << ola->Log();
  ExpectPattern(ola->RecordedLevels(kFirstUniverse), ola->RecordedLevels(kSecondUniverse));

  ola.reset();  // olad ends
  ASSERT_TRUE(Eventually([&] { return console.olaOutput().StatusText() == kOlaAbsentText; }))
      << "the output notices that olad has gone";
}

TEST_F(OlaClientOutput, LevelsSetInAnOlaUniverseReachTheConsolesOutputUniverse) {
  constexpr int kInputUniverse = 8;
  ProfileFile settings(folder / "Setting.ini");
  ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaInputEnabledKey, "1").ok());
  ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaInputUniverseKey, std::to_string(kInputUniverse)).ok());
  ASSERT_TRUE(settings.WriteString(kOlaSection, kOlaInputTargetKey, "2").ok());
  StartOlad();
  Console console(host);
  console.Start();
  ASSERT_TRUE(Eventually([&] { return console.olaInput().connected(); })) << ola->Log();
  EXPECT_EQ(console.olaInput().StatusText(), std::string(kOlaInputConnectedText) + "，OLA宇宙8→控台宇宙2");

  ASSERT_TRUE(ola->Client("ola_set_dmx -u " + std::to_string(kInputUniverse) + " -d 10,20,30,255"));
  const auto output = [&] {
    std::lock_guard lock(console.show().outputMutex);
    return console.show().outputUniverses()[1];
  };
  ASSERT_TRUE(Eventually([&] { return output()[3] == 255; })) << ola->Log();
  EXPECT_EQ(output()[0], 10);
  EXPECT_EQ(output()[1], 20);
  EXPECT_EQ(output()[2], 30);
  const auto frames = device.FramesOf(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().levels[3], 255) << "the box gets what came in";

  ola.reset();  // olad ends
  ASSERT_TRUE(Eventually([&] { return console.olaInput().StatusText() == kOlaAbsentText; }))
      << "the input notices that olad has gone";
}

}  // namespace
}  // namespace tavir
