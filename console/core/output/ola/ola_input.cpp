#include "console/core/output/ola/ola_input.h"

#include <algorithm>

namespace tavir {

OlaInput::OlaInput(OlaSettings& settings, OlaInputLinkFactory makeLink, FrameSink sink)
    : settings_(settings), makeLink_(std::move(makeLink)), sink_(std::move(sink)) {}

OlaInput::~OlaInput() {
  Stop();
}

std::string OlaInput::StatusText() const {
  if (!settings_.inputEnabled.load() || !tried_.load()) return "";
  if (!connected_.load()) return kOlaAbsentText;
  return std::string(kOlaInputConnectedText) + "，OLA宇宙" + std::to_string(settings_.inputUniverse.load()) +
         "→控台宇宙" + std::to_string(settings_.inputTarget.load() + 1);
}

void OlaInput::Start() {
  thread_.Start([this] { return Pass(); });
}

void OlaInput::Stop() {
  thread_.Stop();
  Drop();
}

void OlaInput::Drop() {
  link_.reset();
  linkedUniverse_ = kOlaNoUniverse;
  connected_ = false;
}

std::uint32_t OlaInput::Pass() {
  if (!settings_.inputEnabled.load()) {
    Drop();
    tried_ = false;
    return kIdleMs;
  }
  const int universe = settings_.inputUniverse.load();
  if (link_ && universe != linkedUniverse_) Drop();  // registered for another universe
  if (!link_) {
    auto link = makeLink_(settings_.port.load());
    tried_ = true;
    if (!link || !link->Connect(static_cast<unsigned>(universe))) return kRetryMs;
    link_ = std::move(link);
    linkedUniverse_ = universe;
    connected_ = true;
  }
  // Only the newest frame of a step is applied: one copy and one fader refresh however fast
  // olad sends.
  frameChannels_ = 0;
  const bool alive = link_->Receive(kReceiveWaitMs, [this](std::span<const std::uint8_t> levels) {
    frameChannels_ = std::min(levels.size(), frame_.size());
    std::copy_n(levels.begin(), frameChannels_, frame_.begin());
  });
  // The switch may have gone off while the step waited: nothing is taken then.
  if (frameChannels_ > 0 && settings_.inputEnabled.load())
    sink_(static_cast<std::size_t>(settings_.inputTarget.load()), std::span(frame_).first(frameChannels_));
  if (!alive) {
    Drop();
    return kRetryMs;
  }
  return 0;
}

}  // namespace tavir
