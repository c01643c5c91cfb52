#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "console/core/remote/remote_action.h"

namespace tavir {

// Hands remote actions from the servers' threads to the thread that owns the console. A server
// posts and waits, bounded, for the reply; the owner is woken through `wake` and drains the box on
// its own thread, so the show is only ever touched there. Qt-free: the window wakes through a
// queued signal, the player through its own loop.
class RemoteMailbox {
 public:
  using Runner = std::function<RemoteReply(const RemoteAction&)>;

  static constexpr std::chrono::milliseconds kDefaultWait{2000};
  static constexpr std::size_t kDefaultCapacity = 32;

  explicit RemoteMailbox(std::function<void()> wake, std::chrono::milliseconds wait = kDefaultWait,
                         std::size_t capacity = kDefaultCapacity);
  ~RemoteMailbox();
  RemoteMailbox(const RemoteMailbox&) = delete;
  RemoteMailbox& operator=(const RemoteMailbox&) = delete;

  // Any thread: the owner's reply, or kBusy when the box is full or closed, or the owner did not
  // take the action in time (an action not yet taken is then withdrawn, so it never runs late).
  RemoteReply Post(const RemoteAction& action);
  // The owner's thread: runs every waiting action in posting order.
  void Drain(const Runner& run);
  // Refuses new actions and releases every waiting server with kBusy (the owner is going away).
  void Close();

 private:
  struct Letter;

  std::function<void()> wake_;
  std::chrono::milliseconds wait_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<std::shared_ptr<Letter>> waiting_;
  bool closed_ = false;
};

// The reply a server gives when the console did not take an action.
RemoteReply BusyReply(const char* why);

}  // namespace tavir
