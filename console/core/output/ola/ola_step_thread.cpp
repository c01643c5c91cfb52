#include "console/core/output/ola/ola_step_thread.h"

#include <signal.h>

#include <chrono>

#include "common/thread_name.h"

namespace tavir {

void OlaStepThread::Start(Step step) {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, step = std::move(step)] { Run(step); });
}

void OlaStepThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void OlaStepThread::Run(const Step& step) {
  NameCurrentThread("tavir-ola");
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const std::uint32_t wait = step();
    lock.lock();
    wake_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return stopping_; });
  }
}

}  // namespace tavir
