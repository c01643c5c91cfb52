/*
 * Checks ScaleLevel and FadeClock. ScaleLevel is compared with a reference table, with a
 * division-based form of the percent rule for all 65,536 pairs, and for two properties: it never
 * exceeds x and it rises with y. FadeClock runs on a ManualClock that serves as both its timer and
 * its pacer. RunFade advances that clock 1 ms at a time, counting each change of fade position as
 * a tick and recording the elapsed time. The cases cover integer and fractional fades, a fade
 * started midway, Kill, and hold timing.
 */
#include "console/core/playback/fade_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/core/output/scale_level.h"
#include "tests/console/core/support/manual_clock.h"

namespace tavir {
namespace {

using testing::ManualClock;

struct ScaleCase {
  int x, y, expected;
};

TEST(ScaleLevel, ReferenceTable) {
  const ScaleCase cases[] = {{255, 255, 255}, {255, 128, 128}, {128, 255, 128}, {128, 128, 66}, {200, 100, 79},
                             {1, 1, 0},       {1, 255, 1},     {100, 1, 1},     {255, 127, 127}, {255, 0, 0}};
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ScaleLevel(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y)), c.expected)
        << "x=" << c.x << " y=" << c.y;
  }
  for (int y = 0; y < 256; ++y) EXPECT_EQ(ScaleLevel(0, static_cast<std::uint8_t>(y)), 0) << "y=" << y;
}

// The rule written out with divisions, as the console has always computed it: the table must
// agree with it for every pair.
int PercentStepsByDivision(int x, int y) {
  // x becomes a whole percent of 255, rounded up when the remainder in 255ths is at least 5: x =
  // 128 gives 50 with 12800 − 12750 = 50, so 51.
  int pct = 100 * x / 255;
  if (100 * x - 255 * pct >= 5) ++pct;
  // The percent is applied to y and rounded up the same way on a remainder of at least 5
  // hundredths: 51 × 128 = 6528 gives 65 with 28 left, so 66, the table's entry for (128, 128).
  const int v = pct * y;
  int r = v / 100;
  if (v % 100 >= 5) ++r;
  // The cap by x matters for small x: x = 1, y = 255 gives 1%, 255 / 100 = 2 with 55 left, so 3,
  // capped to 1.
  return std::min({r, x, 255});
}

TEST(ScaleLevel, AgreesWithTheRuleComputedByDivisionForEveryPair) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      ASSERT_EQ(ScaleLevel(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)), PercentStepsByDivision(x, y))
          << "x=" << x << " y=" << y;
    }
  }
}

TEST(ScaleLevel, NeverExceedsXAndRisesWithY) {
  for (int x = 0; x < 256; ++x) {
    int previous = 0;
    for (int y = 0; y < 256; ++y) {
      const int r = ScaleLevel(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
      ASSERT_LE(r, x) << "x=" << x << " y=" << y;
      ASSERT_GE(r, previous) << "x=" << x << " y=" << y;
      previous = r;
    }
  }
}

// Ticks until the fade reaches 255, and the milliseconds that took, on the hand-driven clock.
struct FadeRun {
  int ticks = 0;
  std::uint64_t ms = 0;
};

// Stops at position 255, or after 100,000 ms as a guard against a fade that never ends. Each
// change of position counts as one tick and must rise.
FadeRun RunFade(ManualClock& clock, FadeClock& fade, std::uint16_t fadeTime, std::uint32_t start) {
  FadeRun run;
  const std::uint64_t t0 = clock.now();
  fade.StartFade(fadeTime, start);
  std::uint32_t last = fade.progress();
  while (fade.progress() < 255 && clock.now() - t0 < 100'000) {
    clock.Advance(1);
    if (fade.progress() != last) {
      ++run.ticks;
      EXPECT_GT(fade.progress(), last) << "the position only rises";
      last = fade.progress();
    }
  }
  run.ms = clock.now() - t0;
  return run;
}

struct FadeCase {
  std::uint16_t fadeTime;  // hundredths
  bool fractional;
  std::uint32_t period;
};

TEST(FadeClock, IntegerFadesTake255TicksOfTheRoundedPeriod) {
  // The period is in milliseconds per position. For example, 100 hundredths gives 4 ms, so the 255
  // ticks take 1020 ms. The timer must also have disarmed itself at 255.
  const FadeCase cases[] = {{51, false, 2}, {100, false, 4}, {200, false, 8}, {400, false, 16}, {3000, false, 117}};
  for (const FadeCase& c : cases) {
    ManualClock clock;
    FadeClock fade(clock, clock);
    const FadeRun run = RunFade(clock, fade, c.fadeTime, 0);
    EXPECT_EQ(fade.fractionalMode(), c.fractional) << c.fadeTime;
    EXPECT_EQ(fade.periodMs(), c.period) << c.fadeTime;
    EXPECT_EQ(run.ticks, 255) << c.fadeTime;
    EXPECT_EQ(run.ms, 255u * c.period) << c.fadeTime;
    EXPECT_FALSE(fade.timerRunning());
    EXPECT_FALSE(clock.armed()) << "the timer ends itself at 255";
  }
}

TEST(FadeClock, ShortFadesRunFractionallyEveryMillisecondForAboutTheirLength) {
  for (int fadeTime : {1, 10, 30, 50}) {
    ManualClock clock;
    FadeClock fade(clock, clock);
    const FadeRun run = RunFade(clock, fade, static_cast<std::uint16_t>(fadeTime), 0);
    // d is the fade length in milliseconds. A fractional fade must end no later than d and at most
    // 2 ms before it: 30 hundredths ends between 298 and 300 ms.
    const auto d = static_cast<std::uint64_t>(fadeTime) * 10u;
    EXPECT_TRUE(fade.fractionalMode()) << fadeTime;
    EXPECT_EQ(fade.periodMs(), 1u) << fadeTime;
    EXPECT_GE(run.ms + 2, d) << fadeTime;
    EXPECT_LE(run.ms, d) << fadeTime;
    EXPECT_EQ(fade.progress(), 255u);
  }
}

TEST(FadeClock, AFadeStartedMidwayRunsTheRemainingTicks) {
  ManualClock clock;
  FadeClock fade(clock, clock);
  // StartFade must reset lastApplied to 0 and begin at the given position, 128.
  fade.lastApplied = 77;
  fade.StartFade(400, 128);
  EXPECT_EQ(fade.progress(), 128u);
  EXPECT_EQ(fade.lastApplied, 0u);
  const FadeRun rest = RunFade(clock, fade, 400, 128);
  // The 127 positions left, at the 16 ms period of a 400-hundredths fade, take 2032 ms.
  EXPECT_EQ(rest.ticks, 127);
  EXPECT_EQ(rest.ms, 127u * 16);
}

TEST(FadeClock, KillFreezesThePosition) {
  ManualClock clock;
  FadeClock fade(clock, clock);
  fade.StartFade(100, 0);
  // At the 4 ms period of a one-second fade, 40 ms moves the position 10 steps. After Kill, no
  // further time moves it.
  clock.Advance(40);
  EXPECT_EQ(fade.progress(), 10u);
  fade.Kill();
  EXPECT_FALSE(fade.timerRunning());
  clock.Advance(1000);
  EXPECT_EQ(fade.progress(), 10u);
}

TEST(FadeClock, HoldEndsWithTheFirstTickTwoMillisecondsShort) {
  ManualClock clock;
  FadeClock fade(clock, clock);
  // A hold of 100 hundredths is 1000 ms, armed as a single 998 ms period that ends and disarms on
  // its first tick.
  fade.StartHold(100);
  EXPECT_EQ(clock.period(), 998u);
  clock.Advance(997);
  EXPECT_FALSE(fade.holdDone());
  clock.Advance(1);
  EXPECT_TRUE(fade.holdDone());
  EXPECT_FALSE(clock.armed());
  EXPECT_FALSE(fade.timerRunning());
}

TEST(FadeClock, ZeroHoldAndRefusedTimersEndAtOnce) {
  ManualClock clock;
  FadeClock fade(clock, clock);
  // A zero hold is done without any timer start.
  fade.StartHold(0);
  EXPECT_TRUE(fade.holdDone());
  EXPECT_EQ(clock.starts(), 0);

  // When the timer refuses to start, a hold is done at once and a fade jumps straight to 255 with
  // no timer running.
  clock.RefuseTimers(true);
  fade.StartHold(300);
  EXPECT_TRUE(fade.holdDone());
  fade.StartFade(100, 0);
  EXPECT_EQ(fade.progress(), 255u);
  EXPECT_FALSE(fade.timerRunning());
}

}  // namespace
}  // namespace tavir
