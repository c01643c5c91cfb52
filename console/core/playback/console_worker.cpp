#include "console/core/playback/console_worker.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "common/thread_name.h"
#include "common/thread_priority.h"

namespace tavir {
namespace {

constexpr std::uint32_t kPlayingPassMs = 1;
constexpr std::uint32_t kIdlePassMs = 3;
// Command 24 answers 512 once a complete universe arrived; anything below this means none did.
constexpr int kCompleteInputThreshold = 16;

}  // namespace

ConsoleWorker::ConsoleWorker(PlaybackEngine& engine, ShowData& show, ConsoleModes& modes, DmxDevice& device)
    : engine_(engine), show_(show), modes_(modes), device_(device) {}

ConsoleWorker::~ConsoleWorker() { Stop(); }

void ConsoleWorker::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void ConsoleWorker::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  engine_.Stop();
  stopSignal_.notify_all();
  thread_.join();
}

std::uint32_t ConsoleWorker::Pass() {
  std::uint32_t sleepMs = kIdlePassMs;
  if (modes_.playState.load() == PlayState::Playing) {
    engine_.RunPlayback();
    sleepMs = kPlayingPassMs;
  }
  if (modes_.inputMode.load()) {
    std::array<std::uint8_t, kHardCommandBufferSize + kChannelsPerUniverse> buffer{};
    if (device_.HardCommand(buffer.data(), 0, hard_command::kInputComplete) < kCompleteInputThreshold) {
      sleepMs += kIdlePassMs;
    } else {
      const bool both = show_.universeCount.load() == 2;
      UniverseBuffer universe0{};
      UniverseBuffer universe1{};
      device_.HardCommand(buffer.data(), 0, hard_command::kReceivedUniverse0);
      std::copy_n(buffer.begin(), kChannelsPerUniverse, universe0.begin());
      if (both) {
        device_.HardCommand(buffer.data(), 0, hard_command::kReceivedUniverse1);
        std::copy_n(buffer.begin(), kChannelsPerUniverse, universe1.begin());
      }
      {
        std::lock_guard lock(show_.outputMutex);
        show_.inputUniverses()[0] = universe0;
        if (both) show_.inputUniverses()[1] = universe1;
      }
      if (events_) events_->RefreshFadersFromInput();
    }
  }
  return sleepMs;
}

void ConsoleWorker::Run() {
  NameCurrentThread("tavir-worker");
  // The engine's fade and hold ticks run on this thread (the console's clock has no thread of its
  // own), so it takes the priority a clock thread would have.
  RaiseThreadPriority(1);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const std::uint32_t sleepMs = Pass();
    lock.lock();
    stopSignal_.wait_for(lock, std::chrono::milliseconds(sleepMs), [this] { return stopping_; });
  }
}

}  // namespace tavir
