#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tavir {

// The thread of an OLA output or input: runs `step` again and again, waiting as long as each step
// asks, until Stop. Writing to an olad that has just gone fails the write on this thread instead
// of ending the console with SIGPIPE.
class OlaStepThread {
 public:
  using Step = std::function<std::uint32_t()>;  // returns the wait in ms before the next step

  OlaStepThread() = default;
  ~OlaStepThread() { Stop(); }
  OlaStepThread(const OlaStepThread&) = delete;
  OlaStepThread& operator=(const OlaStepThread&) = delete;

  // Does nothing while the thread runs.
  void Start(Step step);
  // Wakes a waiting thread and joins it; safe to call twice.
  void Stop();

 private:
  void Run(const Step& step);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavir
