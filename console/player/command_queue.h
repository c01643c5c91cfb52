#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace tavir {

// Work for the player's own thread, posted from any thread (the show list's calls from the engine,
// the control socket, a remote-control server) and run in order at the next turn of its loop.
class CommandQueue {
 public:
  using Work = std::function<void()>;

  // `wake` is called after each post (the loop's wake-up); it may be empty.
  explicit CommandQueue(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

  void Post(Work work);
  // Runs what was posted so far, on the caller's thread; work posted meanwhile waits for the next.
  void Drain();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::vector<Work> pending_;
};

}  // namespace tavir
