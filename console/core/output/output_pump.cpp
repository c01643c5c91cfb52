#include "console/core/output/output_pump.h"

#include <algorithm>
#include <string>

#include "console/core/output/scale_level.h"

namespace tavir {
namespace {

constexpr const char* kBlackoutOnText = "恢复";
constexpr const char* kBlackoutOffText = "黑场";

}  // namespace

OutputPump::OutputPump(ShowData& show, ConsoleModes& modes, const OutputRegistry& outputs)
    : show_(show), modes_(modes), outputs_(outputs) {}

OutputPump::OutputPump(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, DmxDevice& device)
    : show_(show), modes_(modes), ownBox_(std::in_place, status, device), outputs_(ownOutputs_) {
  ownOutputs_.Add(*ownBox_);
}

void OutputPump::SendOutput() {
  if (modes_.inputMode.load() || !outputs_.AnyAccepting()) return;
  std::lock_guard send(sendMutex_);
  if (blackout_.load()) {
    for (auto& universe : scaledOutput_) universe.fill(0);
    return Offer({scaledOutput_, true});
  }
  std::array<UniverseBuffer, kSceneUniverses> frame;
  {
    std::lock_guard lock(show_.outputMutex);
    std::copy_n(show_.outputUniverses().begin(), kSceneUniverses, frame.begin());
  }
  if (masterEnabled_.load()) {
    const std::uint8_t master = show_.masterLevel.load();
    for (std::size_t u = 0; u < kSceneUniverses; ++u) {
      for (std::size_t c = 0; c < kChannelsPerUniverse; ++c)
        scaledOutput_[u][c] = ScaleLevel(master, frame[u][c]);
    }
    return Offer({scaledOutput_, false});
  }
  Offer({frame, false});
}

void OutputPump::Offer(const OutputFrame& frame) {
  for (UniverseOutput* output : outputs_.outputs()) {
    if (output->Accepting()) output->Offer(frame);
  }
}

void OutputPump::SetMasterFromFader(int scrollPosition) {
  const int position = std::clamp(scrollPosition, 0, 255);
  const auto master = static_cast<std::uint8_t>(255 - position);
  show_.masterLevel.store(master);
  if (events_) events_->MasterLabelChanged(std::to_string(master));
  SendOutput();
}

void OutputPump::SetMasterEnabled(bool enabled) {
  masterEnabled_.store(enabled);
  SendOutput();
}

void OutputPump::ToggleBlackout() {
  const bool on = !blackout_.load();
  blackout_.store(on);
  if (events_) events_->BlackoutChanged(on, on ? kBlackoutOnText : kBlackoutOffText);
  SendOutput();
}

void OutputPump::SetAllLevels(std::uint8_t level) {
  if (modes_.inputMode.load()) return;
  {
    std::lock_guard lock(show_.outputMutex);
    for (std::size_t u = 0; u < kSceneUniverses; ++u) show_.outputUniverses()[u].fill(level);
  }
  SendOutput();
  if (events_) events_->RefreshFaders();
}

std::array<UniverseBuffer, kSceneUniverses> OutputPump::ScaledOutput() const {
  std::lock_guard send(sendMutex_);
  return scaledOutput_;
}

}  // namespace tavir
