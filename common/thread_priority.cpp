#include "common/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace tavir {

bool RaiseThreadPriority(int belowMaximum) {
#if defined(__linux__)
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // 1 ns: timed waits are not batched with others
#endif
  for (int policy : {SCHED_FIFO, SCHED_RR}) {
    sched_param param{};
    param.sched_priority =
        std::max(::sched_get_priority_min(policy), ::sched_get_priority_max(policy) - belowMaximum);
    if (::pthread_setschedparam(::pthread_self(), policy, &param) == 0) return true;
  }
#if defined(__linux__)
  const auto thread = static_cast<id_t>(::gettid());
  for (int nice = -20; nice < 0; ++nice) {
    if (::setpriority(PRIO_PROCESS, thread, nice) == 0) break;
  }
#endif
  return false;
}

}  // namespace tavir
