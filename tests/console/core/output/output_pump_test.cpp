#include "console/core/output/output_pump.h"

#include <gtest/gtest.h>

#include "tests/console/core/support/engine_rig.h"

namespace tavir {
namespace {

using testing::EngineRig;

void SetOutput(EngineRig& rig, int universe, int channel, std::uint8_t level) {
  rig.show->outputUniverses()[universe][channel] = level;
}

TEST(OutputPump, SendsBothUniversesUnscaledWithoutMaster) {
  EngineRig rig;
  SetOutput(rig, 0, 0, 200);
  SetOutput(rig, 1, 511, 9);
  rig.show->universeCount = 1;
  rig.pump.SendOutput();
  const auto frames = rig.device.Frames();
  ASSERT_EQ(frames.size(), 2u) << "both universes, whatever universeCount is";
  EXPECT_EQ(frames[0].universe, 0);
  EXPECT_EQ(frames[0].levels[0], 200);
  EXPECT_EQ(frames[1].universe, 1);
  EXPECT_EQ(frames[1].levels[511], 9);
}

TEST(OutputPump, MasterScalesWhatIsSentButNotTheOutputUniverses) {
  struct Case {
    int faderPosition;  // 0 = top
    std::uint8_t level;
    std::uint8_t sent;
  };
  const Case cases[] = {{127, 255, 128}, {127, 128, 66}, {127, 0, 0}, {255, 255, 0}, {255, 1, 0}, {0, 200, 200}};
  for (const Case& c : cases) {
    EngineRig rig;
    SetOutput(rig, 0, 5, c.level);
    SetOutput(rig, 1, 5, c.level);
    rig.pump.SetMasterEnabled(true);
    rig.device.ClearRecords();
    rig.pump.SetMasterFromFader(c.faderPosition);
    const auto frames = rig.device.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].levels[5], c.sent) << c.faderPosition << "/" << int{c.level};
    EXPECT_EQ(frames[1].levels[5], c.sent) << c.faderPosition << "/" << int{c.level};
    EXPECT_EQ(rig.Output(0, 5), c.level) << "the output universes keep their levels";
    EXPECT_EQ(rig.events.masterLabel, std::to_string(255 - c.faderPosition));
    EXPECT_EQ(rig.pump.ScaledOutput()[0][5], c.sent);
  }
}

TEST(OutputPump, MasterDisabledSendsTheLevelsAsTheyAre) {
  EngineRig rig;
  SetOutput(rig, 0, 0, 255);
  rig.pump.SetMasterFromFader(255);  // master 0, but not enabled
  EXPECT_EQ(rig.device.Frames().back().universe, 1);
  EXPECT_EQ(rig.device.FramesOf(0).back().levels[0], 255);
}

TEST(OutputPump, BlackoutSendsZerosUntilSwitchedOffThenTheCurrentLevels) {
  EngineRig rig;
  SetOutput(rig, 0, 0, 100);
  rig.pump.ToggleBlackout();
  EXPECT_EQ(rig.events.blackoutText, "恢复");
  // Faders move while blacked out.
  SetOutput(rig, 0, 0, 150);
  SetOutput(rig, 1, 3, 60);
  rig.pump.SendOutput();
  for (const auto& f : rig.device.Frames()) {
    for (int c = 0; c < 512; ++c) ASSERT_EQ(f.levels[c], 0);
  }
  EXPECT_EQ(rig.device.Frames().size(), 4u);
  EXPECT_EQ(rig.pump.ScaledOutput()[1][3], 0);
  rig.device.ClearRecords();
  rig.pump.ToggleBlackout();
  EXPECT_EQ(rig.events.blackoutText, "黑场");
  ASSERT_EQ(rig.device.Frames().size(), 2u);
  EXPECT_EQ(rig.device.FramesOf(0)[0].levels[0], 150);
  EXPECT_EQ(rig.device.FramesOf(1)[0].levels[3], 60);
}

TEST(OutputPump, AllLevelsSetsBothUniversesExceptInInputMode) {
  EngineRig rig;
  rig.modes.inputMode = true;
  rig.pump.SetAllLevels(255);
  EXPECT_EQ(rig.Output(0, 0), 0);
  EXPECT_TRUE(rig.device.Frames().empty());
  EXPECT_EQ(rig.events.faderRefreshes.load(), 0);

  rig.modes.inputMode = false;
  rig.pump.SetAllLevels(255);
  EXPECT_EQ(rig.Output(0, 0), 255);
  EXPECT_EQ(rig.Output(1, 511), 255);
  EXPECT_EQ(rig.Output(2, 0), 0) << "only universes 0 and 1";
  EXPECT_EQ(rig.device.Frames().size(), 2u);
  EXPECT_EQ(rig.events.faderRefreshes.load(), 1);
  rig.pump.SetAllLevels(0);
  EXPECT_EQ(rig.Output(1, 7), 0);
}

TEST(OutputPump, NothingReachesTheDriverWithoutAKnownModelOrInInputMode) {
  EngineRig rig;
  rig.status.knownModel = false;
  rig.pump.SendOutput();
  rig.pump.SetAllLevels(200);
  rig.pump.ToggleBlackout();
  rig.pump.SetMasterEnabled(true);
  EXPECT_TRUE(rig.device.Frames().empty());
  EXPECT_EQ(rig.Output(0, 0), 200) << "the levels still change";
  rig.status.knownModel = true;
  rig.modes.inputMode = true;
  rig.pump.SendOutput();
  EXPECT_TRUE(rig.device.Frames().empty());
}

}  // namespace
}  // namespace tavir

namespace tavir {
namespace {

// An output that keeps what it was offered.
class RecordingOutput final : public UniverseOutput {
 public:
  std::string Name() const override { return "recording"; }
  bool Accepting() const override { return accepting; }
  void Offer(const OutputFrame& frame) override { offers.push_back({frame.universes, frame.blackout}); }
  std::string StatusText() const override { return ""; }

  struct Offered {
    std::array<UniverseBuffer, kSceneUniverses> universes;
    bool blackout;
  };
  bool accepting = true;
  std::vector<Offered> offers;
};

struct RegistryRig {
  std::unique_ptr<ShowData> show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  testing::FakeDmxDevice device;
  UsbBoxOutput usb{status, device};
  RecordingOutput other;
  OutputRegistry outputs;
  OutputPump pump{*show, modes, outputs};
  RegistryRig() {
    outputs.Add(usb);
    outputs.Add(other);
  }
};

TEST(OutputRegistry, EveryAcceptingOutputGetsTheFrameWhateverTheOthersDo) {
  RegistryRig rig;
  rig.show->outputUniverses()[1][7] = 77;
  rig.status.knownModel = false;  // no box: the other output is still fed
  rig.pump.SendOutput();
  EXPECT_TRUE(rig.device.Frames().empty());
  ASSERT_EQ(rig.other.offers.size(), 1u);
  EXPECT_EQ(rig.other.offers[0].universes[1][7], 77);
  EXPECT_FALSE(rig.other.offers[0].blackout);

  rig.status.knownModel = true;
  rig.pump.ToggleBlackout();
  ASSERT_EQ(rig.other.offers.size(), 2u);
  EXPECT_TRUE(rig.other.offers[1].blackout);
  EXPECT_EQ(rig.other.offers[1].universes[1][7], 0);
  EXPECT_EQ(rig.device.Frames().size(), 2u) << "the box got its dark universes";

  rig.other.accepting = false;
  rig.pump.ToggleBlackout();
  EXPECT_EQ(rig.other.offers.size(), 2u) << "an output that does not accept is skipped";
  EXPECT_EQ(rig.device.FramesOf(1).back().levels[7], 77);
}

TEST(OutputRegistry, MasterScaledFrameReachesEveryOutput) {
  RegistryRig rig;
  rig.status.knownModel = true;
  rig.show->outputUniverses()[0][0] = 255;
  rig.show->masterLevel = 128;
  rig.pump.SetMasterEnabled(true);
  ASSERT_FALSE(rig.other.offers.empty());
  EXPECT_EQ(rig.other.offers.back().universes[0][0], 128);
  EXPECT_EQ(rig.device.FramesOf(0).back().levels[0], 128);
}

}  // namespace
}  // namespace tavir
