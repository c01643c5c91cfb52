/*
 * Queues work from any thread under a mutex and hands it to the draining thread as one swapped-out
 * batch; the wake hook runs after the lock is released.
 */
#include "console/player/command_queue.h"

namespace tavir {

void CommandQueue::Post(Work work) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  if (wake_) wake_();
}

void CommandQueue::Drain() {
  std::vector<Work> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (Work& work : batch) work();
}

}  // namespace tavir
