#include "console/core/output/output_pump.h"

#include <algorithm>
#include <string>

#include "console/core/output/scale_level.h"

namespace tavir {
namespace {

constexpr const char* kBlackoutOnText = "恢复";
constexpr const char* kBlackoutOffText = "黑场";

}  // namespace

OutputPump::OutputPump(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, DmxDevice& device)
    : show_(show), modes_(modes), status_(status), device_(device) {}

void OutputPump::SendOutput() {
  if (modes_.inputMode.load() || !status_.knownModel.load()) return;
  std::lock_guard send(sendMutex_);
  if (blackout_.load()) {
    for (std::uint8_t u = 0; u < kSceneUniverses; ++u) {
      device_.SetDmxUxAll(u, 0);
      scaledOutput_[u].fill(0);
    }
    return;
  }
  std::array<UniverseBuffer, kSceneUniverses> frame;
  {
    std::lock_guard lock(show_.outputMutex);
    std::copy_n(show_.outputUniverses().begin(), kSceneUniverses, frame.begin());
  }
  if (masterEnabled_.load()) {
    const std::uint8_t master = show_.masterLevel.load();
    for (std::size_t u = 0; u < kSceneUniverses; ++u) {
      for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) scaledOutput_[u][c] = ScaleLevel(master, frame[u][c]);
      device_.SetDmxUx(static_cast<std::uint8_t>(u), scaledOutput_[u].data());
    }
    return;
  }
  for (std::size_t u = 0; u < kSceneUniverses; ++u) device_.SetDmxUx(static_cast<std::uint8_t>(u), frame[u].data());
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
