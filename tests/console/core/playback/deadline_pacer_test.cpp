#include "console/core/playback/deadline_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "console/core/playback/fade_clock.h"
#include "console/core/playback/playback_engine.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/console/core/support/recording_events.h"
#include "tests/support/scripted_operator.h"

namespace tavir {
namespace {

using testing::FakeDmxDevice;
using testing::RecordingEvents;
using testing::ScriptedOperator;

// Long enough never to end a wait in these tests: a wait that returns did so for a tick or a wake.
constexpr std::uint32_t kForever = 3'600'000;

TEST(DeadlinePacer, EveryWaitEndsWithATickRunOnTheWaitingThread) {
  DeadlinePacer pacer;
  std::set<std::thread::id> tickThreads;
  int ticks = 0;
  ASSERT_TRUE(pacer.Start(1, [&] {
    tickThreads.insert(std::this_thread::get_id());
    ++ticks;
    pacer.Wake();  // as the fade clock does after publishing a position
    return true;
  }));
  for (int wait = 0; wait < 50; ++wait) {
    const int before = ticks;
    pacer.Wait(kForever);
    ASSERT_GT(ticks, before) << "wait " << wait << " ended without a tick";
  }
  pacer.Kill();
  EXPECT_EQ(tickThreads, std::set<std::thread::id>{std::this_thread::get_id()}) << "no clock thread";
}

TEST(DeadlinePacer, ATickThatEndsItsTimerDisarmsItAndZeroPeriodsAreRefused) {
  DeadlinePacer pacer;
  int ticks = 0;
  EXPECT_FALSE(pacer.Start(0, [] { return true; }));
  ASSERT_TRUE(pacer.Start(2, [&] {
    ++ticks;
    return false;
  }));
  pacer.Wait(kForever);
  EXPECT_EQ(ticks, 1);
  pacer.Wait(20);
  EXPECT_EQ(ticks, 1) << "the timer ended with its tick";
}

TEST(DeadlinePacer, AWakeEndsAWaitAndOneThatCameBeforeTheWaitIsKept) {
  DeadlinePacer pacer;
  pacer.Wake();
  pacer.Wait(kForever);  // returns at once: the wake came first
  std::thread waker([&] { pacer.Wake(); });
  pacer.Wait(kForever);
  waker.join();
  SUCCEED() << "both waits ended";
}

TEST(DeadlinePacer, KillWaitsForATickRunningOnAnotherThreadAndNoneRunsAfter) {
  DeadlinePacer pacer;
  std::atomic<bool> inTick{false};
  std::atomic<bool> release{false};
  std::atomic<int> ticks{0};
  ASSERT_TRUE(pacer.Start(1, [&] {
    ++ticks;
    inTick = true;
    while (!release.load()) std::this_thread::yield();
    inTick = false;
    return true;
  }));
  std::thread engine([&] {
    pacer.Wait(kForever);
    pacer.Wait(20);  // after the Kill: no further tick
  });
  while (!inTick.load()) std::this_thread::yield();
  std::atomic<bool> calling{false};
  std::atomic<bool> killed{false};
  std::atomic<int> ticksWhenKilled{-1};
  std::thread command([&] {
    calling = true;
    pacer.Kill();
    ticksWhenKilled = ticks.load();
    killed = true;
  });
  // The command thread may be scheduled late on a loaded machine: give Kill time to block.
  while (!calling.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(killed.load()) << "Kill returned while a tick was running";
  release = true;
  command.join();
  engine.join();
  EXPECT_TRUE(killed.load());
  EXPECT_EQ(ticks.load(), ticksWhenKilled.load()) << "a tick ran after Kill returned";
}

// The fade clock's timer, seen from outside: which threads its ticks run on.
class TickThreads final : public TimerService {
 public:
  explicit TickThreads(TimerService& timer) : timer_(timer) {}
  bool Start(std::uint32_t periodMs, Tick tick) override {
    return timer_.Start(periodMs, [this, tick = std::move(tick)] {
      threads.insert(std::this_thread::get_id());
      ++ticks;
      return tick();
    });
  }
  void Kill() override { timer_.Kill(); }

  std::set<std::thread::id> threads;
  int ticks = 0;

 private:
  TimerService& timer_;
};

// The engine's pacer, seen from outside: how often the engine waits.
class CountedWaits final : public Pacer {
 public:
  explicit CountedWaits(Pacer& pacer) : pacer_(pacer) {}
  void Wait(std::uint32_t ms) override {
    ++waits;
    pacer_.Wait(ms);
  }
  void Wake() override { pacer_.Wake(); }

  int waits = 0;

 private:
  Pacer& pacer_;
};

TEST(DeadlinePacer, TheEnginePlaysAProgramWakingOncePerTickOnItsOwnThread) {
  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  status.knownModel = true;
  show->universeCount = 2;
  ScriptedOperator port;
  ProgramEditor editor(*show, modes, port);
  FakeDmxDevice device;
  OutputPump pump(*show, modes, status, device);
  DeadlinePacer clock;
  TickThreads timer(clock);
  CountedWaits pacer(clock);
  FadeClock fade(timer, pacer);
  PlaybackEngine engine(*show, modes, status, editor, pump, fade, pacer, port);
  RecordingEvents events;
  engine.SetEvents(&events);
  engine.SetLoopEnabled(false);
  // Three scenes of a 0.2 s fade (1 ms ticks) and a 0.05 s hold.
  std::vector<SceneStep> steps(3);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i] = SceneStep{};
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].fadeTime = 20;
    steps[i].holdTime = 5;
    steps[i].levels[0].fill(static_cast<std::uint8_t>(60 * (i + 1)));
  }
  editor.LoadProgram(steps);

  engine.Play();
  engine.RunPlayback();  // this thread is the worker; no other thread is involved

  EXPECT_EQ(engine.playState(), PlayState::Stopped) << "the list ended without loop";
  EXPECT_EQ(show->outputUniverses()[0][0], 180) << "the last scene stays on the output";
  EXPECT_EQ(timer.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  // 256/200 a tick: each fade needs 200 ticks to reach the end, however late they ran.
  EXPECT_GE(timer.ticks, 3 * 200) << "the fades ran on their 1 ms ticks";
  // One wait per tick, a few more around the steps' starts: never a second wake-up for a tick.
  EXPECT_LE(pacer.waits, timer.ticks + 3 * 4);
  EXPECT_GE(events.faderRefreshes, 3) << "the fades refreshed the faders";
}

}  // namespace
}  // namespace tavir
