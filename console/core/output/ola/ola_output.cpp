#include "console/core/output/ola/ola_output.h"

#include <signal.h>

#include <chrono>

namespace tavir {

OlaOutput::OlaOutput(OlaSettings& settings, OlaLinkFactory makeLink)
    : settings_(settings), makeLink_(std::move(makeLink)) {}

OlaOutput::~OlaOutput() {
  Stop();
}

void OlaOutput::Offer(const OutputFrame& frame) {
  std::lock_guard lock(frameMutex_);
  frame_ = frame.universes;
  haveFrame_ = true;
  freshFrame_ = true;
}

std::string OlaOutput::StatusText() const {
  if (!settings_.enabled.load() || !tried_.load()) return "";
  if (!connected_.load()) return kOlaAbsentText;
  std::string text = kOlaConnectedText;
  const int universes[] = {settings_.universe1.load(), settings_.universe2.load()};
  for (int u = 0; u < 2; ++u) {
    if (universes[u] == kOlaNoUniverse) continue;
    text += "，控台宇宙" + std::to_string(u + 1) + "→OLA宇宙" + std::to_string(universes[u]);
  }
  return text;
}

void OlaOutput::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void OlaOutput::Stop() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (thread_.joinable()) thread_.join();
  Drop();
}

void OlaOutput::Run() {
  // Writing to an olad that has just gone must fail the send, not end the console.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    lock.unlock();
    const std::uint32_t wait = Pass();
    lock.lock();
    stopSignal_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return stopping_; });
  }
}

void OlaOutput::Drop() {
  link_.reset();
  connected_ = false;
}

std::uint32_t OlaOutput::Pass() {
  if (!settings_.enabled.load()) {
    Drop();
    tried_ = false;
    return kIdleMs;
  }
  if (!link_) {
    auto link = makeLink_(settings_.port.load());
    tried_ = true;
    if (!link || !link->Connect()) return kRetryMs;
    link_ = std::move(link);
    connected_ = true;
    passesSinceSend_ = kResendPasses;  // a new connection gets the levels at once
  }
  std::array<UniverseBuffer, kSceneUniverses> frame;
  {
    std::lock_guard lock(frameMutex_);
    if (!haveFrame_ || (!freshFrame_ && ++passesSinceSend_ < kResendPasses)) return kSendIntervalMs;
    frame = frame_;
    freshFrame_ = false;
  }
  passesSinceSend_ = 0;
  const int universes[] = {settings_.universe1.load(), settings_.universe2.load()};
  for (std::size_t u = 0; u < kSceneUniverses; ++u) {
    if (universes[u] == kOlaNoUniverse) continue;
    if (!link_->Send(static_cast<unsigned>(universes[u]), frame[u])) {
      Drop();
      return kRetryMs;
    }
  }
  return kSendIntervalMs;
}

}  // namespace tavir
