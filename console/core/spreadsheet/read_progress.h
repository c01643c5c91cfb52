#pragma once

#include <algorithm>
#include <atomic>

namespace tavir {

// How far a workbook read has come, and whether the operator gave up waiting: written by the thread
// that reads, read (and cancelled) by the one that shows it.
class ReadProgress {
 public:
  static constexpr int kWhole = 1000;

  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  // Parts of kWhole; never goes back.
  void Report(int done) {
    done = std::clamp(done, 0, kWhole);
    int shown = done_.load(std::memory_order_relaxed);
    while (shown < done && !done_.compare_exchange_weak(shown, done, std::memory_order_relaxed)) {
    }
  }
  int done() const { return done_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<int> done_{0};
};

}  // namespace tavir
