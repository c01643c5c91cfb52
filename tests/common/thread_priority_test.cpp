// The priority helper either grants a real-time policy at the asked level or leaves the thread on
// the normal policy, and in both cases narrows the timer slack.

#include "common/thread_priority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <thread>

namespace tavir {
namespace {

// Fields start at -1 so a value the thread never wrote cannot pass for a real policy, priority or
// slack.
struct Observed {
  bool granted = false;
  int policy = -1;
  int priority = -1;
  long slack = -1;
};

// The raise runs in a new thread that is joined before returning. The test thread keeps its own
// scheduling, and the captured reference to seen stays valid while the thread writes it.
Observed RaiseInFreshThread(int belowMaximum) {
  Observed seen;
  std::thread([&] {
    seen.granted = RaiseThreadPriority(belowMaximum);
    sched_param param{};
    ::pthread_getschedparam(::pthread_self(), &seen.policy, &param);
    seen.priority = param.sched_priority;
    seen.slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  }).join();
  return seen;
}

TEST(ThreadPriority, GrantedPolicyMatchesTheAnswerAndTheAskedLevel) {
  for (int below : {0, 1, 5}) {
    SCOPED_TRACE("below maximum " + std::to_string(below));
    const Observed seen = RaiseInFreshThread(below);
    EXPECT_LE(seen.slack, 1) << "timed waits end on time (real-time threads have none at all)";
    // Whether the raise is granted depends on the process's rights, so each branch checks its own
    // outcome rather than demanding success.
    if (seen.granted) {
      ASSERT_TRUE(seen.policy == SCHED_FIFO || seen.policy == SCHED_RR);
      // The asked level counts down from the policy maximum, so a value of 5 below expects maximum
      // minus 5.
      EXPECT_EQ(seen.priority, ::sched_get_priority_max(seen.policy) - below);
    } else {
      EXPECT_EQ(seen.policy, SCHED_OTHER) << "refused: the thread keeps the normal policy";
    }
  }
}

TEST(ThreadPriority, ALevelBelowTheRangeIsHeldAtTheMinimum) {
  // A level 1000 below the maximum falls under the policy minimum, so a granted raise must hold it
  // at the minimum.
  const Observed seen = RaiseInFreshThread(1000);
  if (seen.granted)
    EXPECT_EQ(seen.priority, ::sched_get_priority_min(seen.policy));
  else
    EXPECT_EQ(seen.policy, SCHED_OTHER);
}

TEST(ThreadPriority, OnlyTheCallingThreadIsRaised) {
  int policy = -1;
  sched_param param{};
  ::pthread_getschedparam(::pthread_self(), &policy, &param);
  RaiseInFreshThread(0);
  int after = -1;
  ::pthread_getschedparam(::pthread_self(), &after, &param);
  // The policy read before and after must match, since raising applies only to the thread that
  // calls it.
  EXPECT_EQ(after, policy);
}

}  // namespace
}  // namespace tavir
