#include "compat/sidecar/sidecar_state.h"

#include <span>

#include "compat/shared_levels.h"

namespace tavir::compat {

SidecarState::SidecarState() : target_(ownBuffer_.data()), targetIdleCounter_(&ownIdleCounter_) {}

int SidecarState::DasUsbCommand(int command, int param, const std::uint8_t* block) {
  if (command == kBlockCommand && param <= static_cast<int>(wire::kUniverseSize) && block != nullptr) {
    status_.store(1);
    CopyLevelsIn(std::span(target_.load(), wire::kUniverseSize), std::span(block, wire::kUniverseSize));
    StoreCounter(*targetIdleCounter_.load(), 0);
    std::uint32_t pending = pending_.load();
    while (pending < kMaxPending && !pending_.compare_exchange_weak(pending, pending + 1)) {
    }
  } else if (command == kClearCommand) {
    FillLevels(ownBuffer_, 0);
  }
  return 1;
}

int SidecarState::Setmm(int value) {
  pairing_.store(static_cast<std::uint32_t>(value));
  return 1;
}

int SidecarState::GetBufData(std::uint8_t* dst) {
  if (!IsPaired() || dst == nullptr) return 0;
  CopyLevelsOut(std::span(dst, wire::kUniverseSize), ownBuffer_);
  std::uint32_t pending = pending_.load();
  while (pending > 0 && !pending_.compare_exchange_weak(pending, pending - 1)) {
  }
  return pending > 0 ? static_cast<int>(pending - 1) : 0;
}

std::uint8_t* SidecarState::GetBufp() { return IsPaired() ? target_.load() : nullptr; }

int SidecarState::SetBufp(std::uint8_t* buffer, std::uint16_t* idleCounter) {
  if (!IsPaired()) return 0;
  // The counter is written atomically from the host's thread, which needs its natural alignment.
  if (buffer == nullptr || idleCounter == nullptr || !IsCounterAligned(idleCounter)) return 0;
  targetIdleCounter_.store(idleCounter);
  target_.store(buffer);
  return 1;
}

SidecarState& Sidecar() {
  static SidecarState state;
  return state;
}

}  // namespace tavir::compat
