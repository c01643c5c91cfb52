#include "console/core/output/ola/ola_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "console/core/output/ola/ola_settings.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

// What the fake olad has taken, and whether it is there.
struct FakeOlad {
  bool running = false;
  int connects = 0;
  std::vector<std::pair<unsigned, UniverseBuffer>> sent;
};

class FakeLink final : public OlaLink {
 public:
  explicit FakeLink(FakeOlad& olad) : olad_(olad) {}
  bool Connect() override {
    ++olad_.connects;
    return olad_.running;
  }
  bool Send(unsigned universe, const UniverseBuffer& levels) override {
    if (!olad_.running) return false;
    olad_.sent.emplace_back(universe, levels);
    return true;
  }

 private:
  FakeOlad& olad_;
};

struct OlaRig {
  FakeOlad olad;
  OlaSettings settings;
  std::vector<std::uint16_t> ports;
  OlaOutput output{settings, [this](std::uint16_t port) {
                     ports.push_back(port);
                     return std::make_unique<FakeLink>(olad);
                   }};
  std::array<UniverseBuffer, kSceneUniverses> frame{};

  OlaRig() { settings.enabled = true; }
  void Offer(std::uint8_t level0, std::uint8_t level1) {
    frame[0].fill(level0);
    frame[1].fill(level1);
    output.Offer({frame, false});
  }
};

TEST(OlaOutput, WithoutOladItSaysSoRetriesEveryTwoSecondsAndSendsOnceItIsThere) {
  OlaRig rig;
  rig.Offer(10, 20);
  EXPECT_EQ(rig.output.Pass(), OlaOutput::kRetryMs);
  EXPECT_EQ(rig.output.StatusText(), kOlaAbsentText);
  EXPECT_EQ(rig.output.Pass(), OlaOutput::kRetryMs);
  EXPECT_EQ(rig.olad.connects, 2);
  EXPECT_TRUE(rig.olad.sent.empty());

  rig.olad.running = true;
  EXPECT_EQ(rig.output.Pass(), OlaOutput::kSendIntervalMs);
  ASSERT_EQ(rig.olad.sent.size(), 2u) << "the frame kept while olad was absent";
  EXPECT_EQ(rig.olad.sent[0].first, 1u);
  EXPECT_EQ(rig.olad.sent[0].second[0], 10);
  EXPECT_EQ(rig.olad.sent[1].first, 2u);
  EXPECT_EQ(rig.olad.sent[1].second[511], 20);
  EXPECT_EQ(rig.output.StatusText(),
            std::string(kOlaConnectedText) + "，控台宇宙1→OLA宇宙1，控台宇宙2→OLA宇宙2");
  EXPECT_EQ(rig.ports, (std::vector<std::uint16_t>{kOlaDefaultPort, kOlaDefaultPort, kOlaDefaultPort}));
}

TEST(OlaOutput, WhenOladGoesAwayItSaysSoAndTheNextConnectionGetsTheLevelsAgain) {
  OlaRig rig;
  rig.olad.running = true;
  rig.Offer(7, 8);
  rig.output.Pass();
  rig.olad.running = false;
  rig.Offer(9, 9);
  EXPECT_EQ(rig.output.Pass(), OlaOutput::kRetryMs);
  EXPECT_FALSE(rig.output.connected());
  EXPECT_EQ(rig.output.StatusText(), kOlaAbsentText);
  rig.olad.running = true;
  rig.olad.sent.clear();
  rig.output.Pass();
  ASSERT_EQ(rig.olad.sent.size(), 2u);
  EXPECT_EQ(rig.olad.sent[0].second[0], 9);
  EXPECT_EQ(rig.olad.connects, 2);
}

TEST(OlaOutput, SendsNewFramesAtItsPaceAndRepeatsAnUnchangedOneOnlyNowAndThen) {
  OlaRig rig;
  rig.olad.running = true;
  rig.output.Pass();
  EXPECT_TRUE(rig.olad.sent.empty()) << "nothing was offered yet";
  rig.Offer(1, 2);
  rig.Offer(3, 4);  // two offers between passes: only the newer goes out
  rig.output.Pass();
  ASSERT_EQ(rig.olad.sent.size(), 2u);
  EXPECT_EQ(rig.olad.sent[0].second[0], 3);
  for (int pass = 1; pass < OlaOutput::kResendPasses; ++pass) rig.output.Pass();
  EXPECT_EQ(rig.olad.sent.size(), 2u);
  rig.output.Pass();
  EXPECT_EQ(rig.olad.sent.size(), 4u) << "the unchanged frame again after the resend period";
}

TEST(OlaOutput, UniverseSettingsChooseWhereEachConsoleUniverseGoes) {
  struct Case {
    int universe1, universe2;
    std::vector<unsigned> sentTo;
  };
  const Case cases[] = {{5, 6, {5, 6}}, {kOlaNoUniverse, 3, {3}}, {0, kOlaNoUniverse, {0}}, {-1, -1, {}}};
  for (const Case& c : cases) {
    OlaRig rig;
    rig.olad.running = true;
    rig.settings.universe1 = c.universe1;
    rig.settings.universe2 = c.universe2;
    rig.Offer(1, 1);
    rig.output.Pass();
    std::vector<unsigned> sentTo;
    for (const auto& [universe, levels] : rig.olad.sent) sentTo.push_back(universe);
    EXPECT_EQ(sentTo, c.sentTo) << c.universe1 << "/" << c.universe2;
  }
}

TEST(OlaOutput, SwitchedOffItAcceptsNothingDropsTheConnectionAndSaysNothing) {
  OlaRig rig;
  rig.olad.running = true;
  rig.Offer(1, 1);
  rig.output.Pass();
  ASSERT_TRUE(rig.output.connected());
  rig.settings.enabled = false;
  EXPECT_FALSE(rig.output.Accepting());
  EXPECT_EQ(rig.output.Pass(), OlaOutput::kIdleMs);
  EXPECT_FALSE(rig.output.connected());
  EXPECT_EQ(rig.output.StatusText(), "");
}

TEST(OlaOutput, ItsThreadTriesToConnectWhileOfferReturnsAtOnceAndStopEndsTheRetryWait) {
  // A link that blocks in Connect until released, as a stuck connection to olad would.
  struct BlockingLink final : OlaLink {
    explicit BlockingLink(std::atomic<bool>& release) : release_(release) {}
    bool Connect() override {
      while (!release_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    }
    bool Send(unsigned, const UniverseBuffer&) override { return false; }
    std::atomic<bool>& release_;
  };
  std::atomic<int> connects{0};
  std::atomic<bool> release{false};
  OlaSettings settings;
  settings.enabled = true;
  OlaOutput output{settings, [&](std::uint16_t) {
                     ++connects;
                     return std::make_unique<BlockingLink>(release);
                   }};
  output.Start();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (connects.load() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(connects.load(), 1);
  std::array<UniverseBuffer, kSceneUniverses> frame{};
  output.Offer({frame, false});  // returns while the thread is stuck connecting
  EXPECT_TRUE(output.Accepting());
  release = true;
  output.Stop();
  output.Stop();
  EXPECT_FALSE(output.connected());
}

TEST(OlaSettings, LoadsWithDefaultsAndRepairsOutOfRangeValues) {
  struct Case {
    const char* enabled;
    const char* universe1;
    const char* universe2;
    const char* port;
    bool wantEnabled;
    int want1, want2;
    std::uint16_t wantPort;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, false, 1, 2, kOlaDefaultPort},
      {"1", "5", "-1", "9123", true, 5, kOlaNoUniverse, 9123},
      {"0", "70000", "-7", "0", false, 1, 2, kOlaDefaultPort},
      {"1", "0", "65535", "70000", true, 0, 65535, kOlaDefaultPort},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    ProfileFile file(dir / "Setting.ini");
    const std::pair<const char*, const char*> keys[] = {{kOlaEnabledKey, c.enabled},
                                                        {kOlaUniverse1Key, c.universe1},
                                                        {kOlaUniverse2Key, c.universe2},
                                                        {kOlaPortKey, c.port}};
    for (const auto& [key, value] : keys) {
      if (value) {
        ASSERT_TRUE(file.WriteString(kOlaSection, key, value).ok());
      }
    }
    OlaSettings settings;
    LoadOlaSettings(file, settings);
    const std::string label =
        std::string(c.universe1 ? c.universe1 : "-") + "/" + (c.universe2 ? c.universe2 : "-");
    EXPECT_EQ(settings.enabled.load(), c.wantEnabled) << label;
    EXPECT_EQ(settings.universe1.load(), c.want1) << label;
    EXPECT_EQ(settings.universe2.load(), c.want2) << label;
    EXPECT_EQ(settings.port.load(), c.wantPort) << label;

    ASSERT_TRUE(SaveOlaSettings(settings, file).ok());
    OlaSettings again;
    LoadOlaSettings(file, again);
    EXPECT_EQ(again.universe1.load(), c.want1) << "saved and read back: " << label;
    EXPECT_EQ(again.universe2.load(), c.want2) << "saved and read back: " << label;
    EXPECT_EQ(again.enabled.load(), c.wantEnabled) << "saved and read back: " << label;
  }
}

}  // namespace
}  // namespace tavir
