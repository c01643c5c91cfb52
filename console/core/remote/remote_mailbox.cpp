/*
 * Post puts a shared Letter in waiting_ and waits on answered_ under mutex_; Drain, on the owner's
 * thread, pops letters one at a time, runs each without the lock, stores its reply under the lock
 * and notifies; Close wakes every waiter. The letter is shared between the queue and its poster,
 * so it stays alive whichever of them lets go first.
 */
#include "console/core/remote/remote_mailbox.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tavir {

struct RemoteMailbox::Letter {
  RemoteAction action;
  std::optional<RemoteReply> reply;
};

RemoteReply BusyReply(const char* why) {
  RemoteReply reply;
  reply.outcome = RemoteOutcome::kBusy;
  reply.error = why;
  return reply;
}

RemoteMailbox::RemoteMailbox(std::function<void()> wake, std::chrono::milliseconds wait, std::size_t capacity)
    : wake_(std::move(wake)), wait_(wait), capacity_(capacity) {}

RemoteMailbox::~RemoteMailbox() {
  Close();
}

RemoteReply RemoteMailbox::Post(const RemoteAction& action) {
  auto letter = std::make_shared<Letter>();
  letter->action = action;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return BusyReply("the console is shutting down");
    if (waiting_.size() >= capacity_) return BusyReply("too many actions are waiting");
    waiting_.push_back(letter);
  }
  // Called outside the lock, so the owner may drain at once without waiting on mutex_.
  if (wake_) wake_();
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  while (!letter->reply) {
    const auto queued = std::find(waiting_.begin(), waiting_.end(), letter);
    const bool taken = queued == waiting_.end();
    // Only a letter not yet taken is withdrawn on close or deadline; a taken one waits for its
    // reply, whatever the deadline or Close.
    if (!taken && (closed_ || std::chrono::steady_clock::now() >= deadline)) {
      waiting_.erase(queued);
      return BusyReply(closed_ ? "the console is shutting down"
                               : "the console did not take the action in time");
    }
    // A taken action is running on the owner's thread and is bounded there: wait for its reply.
    if (taken) {
      answered_.wait(lock);
    } else {
      answered_.wait_until(lock, deadline);
    }
  }
  return *letter->reply;
}

void RemoteMailbox::Drain(const Runner& run) {
  for (;;) {
    std::shared_ptr<Letter> letter;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) return;
      letter = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // Runs without the lock, so other servers can post while the action runs.
    RemoteReply reply = run(letter->action);
    {
      std::lock_guard lock(mutex_);
      // Set under the lock so Post's check of `reply` cannot miss it; notify_all because every
      // poster waits on the same condition.
      letter->reply = std::move(reply);
    }
    answered_.notify_all();
  }
}

void RemoteMailbox::Close() {
  {
    std::lock_guard lock(mutex_);
    // The queue is not emptied here: each waiting Post removes its own untaken letter once woken.
    closed_ = true;
  }
  answered_.notify_all();
}

}  // namespace tavir
