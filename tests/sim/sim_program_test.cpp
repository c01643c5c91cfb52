#include "sim/sim_program.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace tavir::sim {
namespace {

TEST(SimProgram, DurationTakesOnlyAFiniteNumberOfSecondsFromZero) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  for (const Case& c : {Case{"2", 2.0}, Case{"0.25", 0.25}, Case{"0", 0.0}, Case{"-1", std::nullopt},
                        Case{"", std::nullopt}, Case{"abc", std::nullopt}, Case{"3s", std::nullopt},
                        Case{"nan", std::nullopt}, Case{"inf", std::nullopt}, Case{"1e999", std::nullopt}}) {
    EXPECT_EQ(ParseDuration(c.text), c.seconds) << '"' << c.text << '"';
  }
}

TEST(SimProgram, UsageErrorIsExitStatusTwo) {
  EXPECT_EQ(UsageError("tavir-test", "bad --duration"), 2);
}

// A stop signal sent to the process waits, blocked, until Wait takes it instead of ending the test
// program; with a duration, Wait also ends without one.
TEST(SimProgram, WaitTakesAPendingStopSignalOrEndsAfterTheDuration) {
  const StopSignals signals;
  signals.Wait(0.01);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    ASSERT_EQ(::kill(::getpid(), sig), 0);
    signals.Wait(0);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, sig)) << "signal " << sig << " was taken";
  }
}

}  // namespace
}  // namespace tavir::sim
