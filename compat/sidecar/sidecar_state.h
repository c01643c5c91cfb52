#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "common/wire_protocol.h"
#include "compat/pairing.h"

namespace tavir::compat {

// Sidecar's state and the six functions of its interface, one for one. Safe to call from any
// thread: the buffer and counter addresses are atomic, and the levels and the idle counter they
// point to are only ever touched through shared_levels.h.
class SidecarState {
 public:
  static constexpr int kBlockCommand = 4;
  static constexpr int kClearCommand = 9;
  static constexpr std::uint32_t kMaxPending = 255;

  SidecarState();
  SidecarState(const SidecarState&) = delete;
  SidecarState& operator=(const SidecarState&) = delete;

  int DasUsbCommand(int command, int param, const std::uint8_t* block);
  int Setmm(int value);
  std::uint16_t GetStatus() const { return status_.load(); }
  int GetBufData(std::uint8_t* dst);
  std::uint8_t* GetBufp();
  int SetBufp(std::uint8_t* buffer, std::uint16_t* idleCounter);

  std::uint32_t PendingCount() const { return pending_.load(); }

 private:
  bool IsPaired() const { return pairing_.load() == kPairingValue; }

  alignas(8) std::array<std::uint8_t, wire::kUniverseSize> ownBuffer_{};
  alignas(8) std::uint16_t ownIdleCounter_ = 0;
  std::atomic<std::uint8_t*> target_;
  std::atomic<std::uint16_t*> targetIdleCounter_;
  std::atomic<std::uint16_t> status_{0};
  std::atomic<std::uint32_t> pending_{0};
  std::atomic<std::uint32_t> pairing_{0};
};

// The process-wide state behind the exported functions.
SidecarState& Sidecar();

}  // namespace tavir::compat
