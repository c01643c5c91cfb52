// The OLA input against a fake olad: what it takes, where the levels go in the console, and its
// settings.
#include "console/core/output/ola/ola_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "console/core/console.h"
#include "console/core/output/ola/ola_settings.h"
#include "tests/console/core/support/console_host_fixture.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using Levels = std::vector<std::uint8_t>;

// What the fake olad knows of its clients, and the frames it has for them.
struct FakeOlad {
  bool running = false;
  int connects = 0;
  int liveLinks = 0;
  std::vector<unsigned> registered;
  std::vector<std::uint16_t> ports;
  std::deque<Levels> frames;  // handed out by the next Receive
};

class FakeInputLink final : public OlaInputLink {
 public:
  explicit FakeInputLink(FakeOlad& olad) : olad_(olad) { ++olad_.liveLinks; }
  ~FakeInputLink() override { --olad_.liveLinks; }
  bool Connect(unsigned universe) override {
    ++olad_.connects;
    if (olad_.running) olad_.registered.push_back(universe);
    return olad_.running;
  }
  bool Receive(std::uint32_t, const FrameHandler& onFrame) override {
    if (!olad_.running) return false;
    for (; !olad_.frames.empty(); olad_.frames.pop_front()) onFrame(olad_.frames.front());
    return true;
  }

 private:
  FakeOlad& olad_;
};

OlaInputLinkFactory FakeLinks(FakeOlad& olad) {
  return [&olad](std::uint16_t port) {
    olad.ports.push_back(port);
    return std::make_unique<FakeInputLink>(olad);
  };
}

struct Taken {
  std::size_t target;
  Levels levels;
};

struct InputRig {
  FakeOlad olad;
  OlaSettings settings;
  std::vector<Taken> taken;
  OlaInput input{settings, FakeLinks(olad), [this](std::size_t target, std::span<const std::uint8_t> levels) {
                   taken.push_back({target, Levels(levels.begin(), levels.end())});
                 }};

  InputRig() {
    settings.inputEnabled = true;
    settings.inputUniverse = 7;
    settings.inputTarget = 1;
    settings.port = 9123;
  }
};

TEST(OlaInput, WithoutOladItSaysSoRetriesEveryTwoSecondsAndTakesFramesOnceItIsThere) {
  InputRig rig;
  EXPECT_EQ(rig.input.Pass(), OlaInput::kRetryMs);
  EXPECT_EQ(rig.input.StatusText(), kOlaAbsentText);
  EXPECT_EQ(rig.input.Pass(), OlaInput::kRetryMs);
  EXPECT_EQ(rig.olad.connects, 2);
  EXPECT_FALSE(rig.input.connected());

  rig.olad.running = true;
  rig.olad.frames = {Levels{1, 2, 3}};
  EXPECT_EQ(rig.input.Pass(), 0u) << "a connected input waits in the link, not between steps";
  EXPECT_TRUE(rig.input.connected());
  EXPECT_EQ(rig.olad.registered, (std::vector<unsigned>{7}));
  EXPECT_EQ(rig.olad.ports, (std::vector<std::uint16_t>{9123, 9123, 9123}));
  ASSERT_EQ(rig.taken.size(), 1u);
  EXPECT_EQ(rig.taken[0].target, 1u);
  EXPECT_EQ(rig.taken[0].levels, (Levels{1, 2, 3}));
  EXPECT_EQ(rig.input.StatusText(), std::string(kOlaInputConnectedText) + "，OLA宇宙7→控台宇宙2");
}

TEST(OlaInput, OnlyTheNewestFrameOfAStepIsTakenAndNoneWhenNothingCame) {
  InputRig rig;
  rig.olad.running = true;
  rig.olad.frames = {Levels(512, 10), Levels(512, 20), Levels(600, 30)};
  rig.input.Pass();
  ASSERT_EQ(rig.taken.size(), 1u);
  EXPECT_EQ(rig.taken[0].levels, Levels(512, 30)) << "the newest, cut to one universe";
  rig.input.Pass();
  EXPECT_EQ(rig.taken.size(), 1u);
}

TEST(OlaInput, WhenOladGoesAwayItSaysSoAndRegistersAgainWhenItIsBack) {
  InputRig rig;
  rig.olad.running = true;
  rig.input.Pass();
  ASSERT_TRUE(rig.input.connected());

  rig.olad.running = false;
  EXPECT_EQ(rig.input.Pass(), OlaInput::kRetryMs);
  EXPECT_FALSE(rig.input.connected());
  EXPECT_EQ(rig.olad.liveLinks, 0) << "the dead link is dropped";
  EXPECT_EQ(rig.input.StatusText(), kOlaAbsentText);

  rig.olad.running = true;
  rig.olad.frames = {Levels{9}};
  rig.input.Pass();
  EXPECT_TRUE(rig.input.connected());
  EXPECT_EQ(rig.olad.registered, (std::vector<unsigned>{7, 7}));
  ASSERT_EQ(rig.taken.size(), 1u);
}

TEST(OlaInput, AnotherUniverseIsRegisteredOnTheNextStep) {
  InputRig rig;
  rig.olad.running = true;
  rig.input.Pass();
  rig.settings.inputUniverse = 12;
  rig.input.Pass();
  EXPECT_EQ(rig.olad.registered, (std::vector<unsigned>{7, 12}));
  EXPECT_EQ(rig.olad.liveLinks, 1);
}

TEST(OlaInput, SwitchedOffItNeitherConnectsNorTakesAnything) {
  InputRig rig;
  rig.olad.running = true;
  rig.settings.inputEnabled = false;
  rig.olad.frames = {Levels{5}};
  EXPECT_EQ(rig.input.Pass(), OlaInput::kIdleMs);
  EXPECT_EQ(rig.olad.connects, 0);
  EXPECT_TRUE(rig.taken.empty());
  EXPECT_EQ(rig.input.StatusText(), "");

  rig.settings.inputEnabled = true;
  rig.input.Pass();
  ASSERT_EQ(rig.taken.size(), 1u);
  rig.settings.inputEnabled = false;
  rig.olad.frames = {Levels{6}};
  rig.input.Pass();
  EXPECT_EQ(rig.taken.size(), 1u);
  EXPECT_EQ(rig.olad.liveLinks, 0) << "switching off lets go of olad";
}

// A frame that arrives while the step waits, after the switch went off, is not taken.
TEST(OlaInput, AFrameOfAStepDuringWhichTheSwitchWentOffIsDropped) {
  FakeOlad olad;
  olad.running = true;
  OlaSettings settings;
  settings.inputEnabled = true;
  int taken = 0;
  class SwitchingLink final : public OlaInputLink {
   public:
    explicit SwitchingLink(OlaSettings& settings) : settings_(settings) {}
    bool Connect(unsigned) override { return true; }
    bool Receive(std::uint32_t, const FrameHandler& onFrame) override {
      settings_.inputEnabled = false;
      onFrame(Levels{1});
      return true;
    }

   private:
    OlaSettings& settings_;
  };
  OlaInput input(
      settings, [&](std::uint16_t) { return std::make_unique<SwitchingLink>(settings); },
      [&](std::size_t, std::span<const std::uint8_t>) { ++taken; });
  input.Pass();
  EXPECT_EQ(taken, 0);
}

TEST(OlaInput, ItsThreadStopsPromptlyWhileOladIsAbsent) {
  InputRig rig;
  rig.input.Start();
  rig.input.Stop();  // would wait out the two-second retry if the wait were not woken
  rig.input.Stop();
  EXPECT_FALSE(rig.input.connected());
}

struct SettingsCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> stored;
  bool enabled;
  int universe;
  int target;
};

TEST(OlaInputSettings, LoadTakesWhatIsValidAndDefaultsTheRest) {
  const SettingsCase cases[] = {
      {"nothing stored", {}, false, 1, 0},
      {"all set",
       {{"OLA_INPUT_EN", "1"}, {"OLA_INPUT_UNIVERSE", "300"}, {"OLA_INPUT_TO_DMX", "2"}},
       true,
       300,
       1},
      {"universe 0 is an OLA universe", {{"OLA_INPUT_UNIVERSE", "0"}}, false, 0, 0},
      {"universe too high", {{"OLA_INPUT_UNIVERSE", "65536"}}, false, 1, 0},
      {"universe negative", {{"OLA_INPUT_UNIVERSE", "-1"}}, false, 1, 0},
      {"console universe 3 does not exist", {{"OLA_INPUT_TO_DMX", "3"}}, false, 1, 0},
      {"console universe 1", {{"OLA_INPUT_TO_DMX", "1"}}, false, 1, 0},
  };
  for (const auto& c : cases) {
    testing::TempDir folder;
    ProfileFile file(folder.path() / "Setting.ini");
    for (const auto& [key, value] : c.stored) ASSERT_TRUE(file.WriteString("OLA", key, value).ok());
    OlaSettings settings;
    settings.inputTarget = 1;  // overwritten by every load
    LoadOlaSettings(file, settings);
    EXPECT_EQ(settings.inputEnabled.load(), c.enabled) << c.name;
    EXPECT_EQ(settings.inputUniverse.load(), c.universe) << c.name;
    EXPECT_EQ(settings.inputTarget.load(), c.target) << c.name;
  }
}

TEST(OlaInputSettings, SaveWritesTheConsoleUniverseCountedFromOne) {
  testing::TempDir folder;
  ProfileFile file(folder.path() / "Setting.ini");
  OlaSettings settings;
  settings.inputEnabled = true;
  settings.inputUniverse = 42;
  settings.inputTarget = 1;
  ASSERT_TRUE(SaveOlaSettings(settings, file).ok());
  EXPECT_EQ(file.ReadString("OLA", "OLA_INPUT_EN", ""), "1");
  EXPECT_EQ(file.ReadString("OLA", "OLA_INPUT_UNIVERSE", ""), "42");
  EXPECT_EQ(file.ReadString("OLA", "OLA_INPUT_TO_DMX", ""), "2");
  OlaSettings again;
  LoadOlaSettings(file, again);
  EXPECT_TRUE(again.inputEnabled.load());
  EXPECT_EQ(again.inputUniverse.load(), 42);
  EXPECT_EQ(again.inputTarget.load(), 1);
}

// The console's OLA input, stepped by the test on a fake olad.
class ConsoleOlaInput : public testing::ConsoleHostFixture {
 protected:
  FakeOlad olad;

  void SetUp() override {
    host.olaInputLinks = FakeLinks(olad);
    ProfileFile settings(folder / "Setting.ini");
    ASSERT_TRUE(settings.WriteString("OLA", "OLA_INPUT_EN", "1").ok());
    ASSERT_TRUE(settings.WriteString("OLA", "OLA_INPUT_UNIVERSE", "3").ok());
    ASSERT_TRUE(settings.WriteString("OLA", "OLA_INPUT_TO_DMX", "2").ok());
  }
  static Levels Pattern() {
    Levels levels(kChannelsPerUniverse);
    for (std::size_t c = 0; c < levels.size(); ++c) levels[c] = static_cast<std::uint8_t>(c * 7 % 256);
    return levels;
  }
  static UniverseBuffer Output(Console& console, std::size_t universe) {
    std::lock_guard lock(console.show().outputMutex);
    return console.show().outputUniverses()[universe];
  }
};

TEST_F(ConsoleOlaInput, LevelsGoWhereReceivedArtNetGoesTheOutputUniverseAndTheBox) {
  Console console(host);
  console.Start();
  console.olaInput().Stop();  // the test takes the steps
  olad.running = true;
  olad.frames = {Pattern()};
  console.olaInput().Pass();
  const UniverseBuffer output = Output(console, 1);
  EXPECT_TRUE(std::equal(output.begin(), output.end(), Pattern().begin()));
  const auto frames = device.FramesOf(1);
  ASSERT_FALSE(frames.empty()) << "the box gets the universe";
  EXPECT_TRUE(std::equal(frames.back().levels.begin(), frames.back().levels.end(), Pattern().begin()));
  EXPECT_EQ(Output(console, 0), UniverseBuffer{}) << "the other universe stays";
}

TEST_F(ConsoleOlaInput, WhileAProgramPlaysTheInputTakesNothing) {
  Console console(host);
  console.Start();
  console.olaInput().Stop();
  olad.running = true;
  console.modes().playState = PlayState::Playing;
  olad.frames = {Pattern()};
  console.olaInput().Pass();
  console.modes().playState = PlayState::Stopped;
  EXPECT_EQ(Output(console, 1), UniverseBuffer{});
}

}  // namespace
}  // namespace tavir
