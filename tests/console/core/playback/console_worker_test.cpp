/*
 * Checks the console worker on its own and with the real timing parts. The single-pass tests build
 * an EngineRig with a fake DMX box and call Pass directly, then read the input universes, the
 * fader-refresh count and the sleep Pass returns. The threaded tests wire ShowData, editor, output
 * pump, PeriodicClock, WakeablePacer, FadeClock and PlaybackEngine in that order, Start the worker
 * before Play, and poll the engine's state with bounded sleeps. The last test covers
 * PeriodicClock's Kill, restart and zero-period rules.
 */
#include "console/core/playback/console_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/core/playback/periodic_clock.h"
#include "tests/console/core/support/engine_rig.h"

namespace tavir {
namespace {

using testing::EngineRig;
using testing::FakeDmxDevice;
using testing::ScriptedOperator;

// Each case builds a fresh rig, so no state carries from one case to the next.
TEST(ConsoleWorker, InputModeCopiesReceivedUniversesOnlyWhenTheBoxDeliveredOne) {
  struct Case {
    int universeCount;
    bool complete;
    bool universe0Copied;
    bool universe1Copied;
  };
  // The cases: no delivered input copies nothing; a complete input with one universe copies only
  // universe 0; a complete input with two universes copies both.
  const Case cases[] = {{1, false, false, false}, {1, true, true, false}, {2, true, true, true}};
  for (const Case& c : cases) {
    EngineRig rig;
    ConsoleWorker worker(rig.engine, *rig.show, rig.modes, rig.device);
    worker.SetEvents(&rig.events);
    rig.modes.inputMode = true;
    rig.show->universeCount = c.universeCount;
    // Universe 1 starts at 5, so a copy shows as 66 and a skipped copy keeps 5.
    rig.show->inputUniverses()[1].fill(5);
    rig.device.SetConnected(true);
    UniverseBuffer received{};
    received.fill(66);
    rig.device.SetReceived(0, received);
    rig.device.SetReceived(1, received);
    rig.device.SetInputComplete(c.complete);
    // Pass returns the milliseconds to sleep before the next pass: 3 after a delivered input, 6
    // when the box had none.
    const std::uint32_t sleepMs = worker.Pass();
    EXPECT_EQ(rig.show->inputUniverses()[0][100] == 66, c.universe0Copied) << c.universeCount << c.complete;
    EXPECT_EQ(rig.show->inputUniverses()[1][100] == 66, c.universe1Copied) << c.universeCount << c.complete;
    // The input faders are refreshed once, and only when a complete input was copied.
    EXPECT_EQ(rig.events.inputFaderRefreshes.load(), c.complete ? 1 : 0);
    EXPECT_EQ(sleepMs, c.complete ? 3u : 6u);
  }
}

TEST(ConsoleWorker, OutputModeNeverAsksTheBoxForInput) {
  EngineRig rig;
  ConsoleWorker worker(rig.engine, *rig.show, rig.modes, rig.device);
  rig.device.SetConnected(true);
  // With input mode off, a pass sends the box no command at all and asks for the shorter 3 ms
  // sleep.
  EXPECT_EQ(worker.Pass(), 3u);
  EXPECT_TRUE(rig.device.Commands().empty());
}

// The production clock and pacer with the worker thread: a program plays to its end in order. Only
// order and final levels are checked, never timing.
TEST(ConsoleWorker, PlaysAProgramOnTheRealClock) {
  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  // A known model with two universes, so frames of universe 1 are recorded and checked as well.
  status.knownModel = true;
  show->universeCount = 2;
  ScriptedOperator port;
  ProgramEditor editor(*show, modes, port);
  FakeDmxDevice device;
  OutputPump pump(*show, modes, status, device);
  PeriodicClock timer;
  WakeablePacer pacer;
  FadeClock fade(timer, pacer);
  PlaybackEngine engine(*show, modes, status, editor, pump, fade, pacer, port);
  // With the loop off, the list stops after scene 3, which ends the polling loop below.
  engine.SetLoopEnabled(false);
  std::vector<SceneStep> steps(3);
  for (int i = 0; i < 3; ++i) {
    steps[i] = SceneStep{};
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].holdTime = 5;
    steps[i].fadeTime = static_cast<std::uint16_t>(i == 1 ? 60 : 20);  // an integer and two fractional fades
    // Universe 0 rises 50, 100, 150 over the three scenes, while universe 1 falls 200, 150, 100.
    steps[i].levels[0][0] = static_cast<std::uint8_t>(50 * (i + 1));
    steps[i].levels[1][0] = static_cast<std::uint8_t>(200 - 50 * i);
  }
  editor.LoadProgram(steps);
  ConsoleWorker worker(engine, *show, modes, device);
  // The worker is started before Play, so the playback runs on the worker's thread.
  worker.Start();
  engine.Play();
  // Polls for at most 1000 × 10 ms, ten seconds, before the check below reports a playback that
  // never stopped.
  for (int i = 0; i < 1000 && engine.playState() != PlayState::Stopped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
  // Stop joins the worker before the recorded frames are read.
  worker.Stop();

  const auto frames0 = device.FramesOf(0);
  ASSERT_FALSE(frames0.empty());
  std::vector<int> levels;
  for (const auto& f : frames0) levels.push_back(f.levels[0]);
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << "50 -> 100 -> 150, rising";
  for (int plateau : {50, 100, 150}) EXPECT_NE(std::find(levels.begin(), levels.end(), plateau), levels.end());
  EXPECT_EQ(levels.back(), 150);
  // Universe 1 ends on scene 3's level, 200 − 50 × 2 = 100.
  EXPECT_EQ(device.FramesOf(1).back().levels[0], 100);
  EXPECT_EQ(show->outputUniverses()[0][0], 150);
}

// A ten-minute hold keeps the engine busy, so only the worker's Stop can end it; afterwards the
// engine is idle and Stopped.
TEST(ConsoleWorker, StopEndsARunningPlaybackAndJoins) {
  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  ScriptedOperator port;
  ProgramEditor editor(*show, modes, port);
  FakeDmxDevice device;
  OutputPump pump(*show, modes, status, device);
  PeriodicClock timer;
  WakeablePacer pacer;
  FadeClock fade(timer, pacer);
  PlaybackEngine engine(*show, modes, status, editor, pump, fade, pacer, port);
  std::vector<SceneStep> steps(1);
  steps[0] = SceneStep{};
  steps[0].holdTime = 60000;  // ten minutes
  editor.LoadProgram(steps);
  ConsoleWorker worker(engine, *show, modes, device);
  worker.Start();
  engine.Play();
  // Waits at most 2500 × 2 ms, five seconds, for the worker to pick up the playback.
  for (int i = 0; i < 2500 && !engine.engineBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(engine.engineBusy());
  worker.Stop();
  EXPECT_FALSE(engine.engineBusy());
  EXPECT_EQ(engine.playState(), PlayState::Stopped);
}

TEST(PeriodicClock, KillStopsTicksAndRestartIsImmediate) {
  PeriodicClock clock;
  std::atomic<int> ticks{0};
  // The tick returns true to keep its timer running; the million-tick limit is never reached here.
  ASSERT_TRUE(clock.Start(1, [&] { return ++ticks < 1000000; }));
  for (int i = 0; i < 2000 && ticks.load() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  clock.Kill();
  const int after = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Twenty milliseconds with an unchanged count show that Kill left no tick in flight.
  EXPECT_EQ(ticks.load(), after) << "no tick after Kill returned";
  // A long period replaced by a short one: the short one runs without waiting out the long one.
  std::atomic<bool> shortTicked{false};
  ASSERT_TRUE(clock.Start(60000, [] { return true; }));
  // This tick returns false, so its timer ends after one tick.
  ASSERT_TRUE(clock.Start(1, [&] {
    shortTicked = true;
    return false;
  }));
  for (int i = 0; i < 2000 && !shortTicked.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(shortTicked.load());
  EXPECT_FALSE(clock.Start(0, [] { return true; })) << "a zero period is refused";
}

}  // namespace
}  // namespace tavir
