#include "console/core/output/ola/ola_output.h"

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
  thread_.Start([this] { return Pass(); });
}

void OlaOutput::Stop() {
  thread_.Stop();
  Drop();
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
