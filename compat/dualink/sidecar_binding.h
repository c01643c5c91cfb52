#pragma once

#include <cstdint>

#include "compat/pairing.h"

namespace tavir::compat {

// Dualink's hold on Sidecar: loaded by name once and kept for the life of the process.
class SidecarBinding {
 public:
  bool IsLoaded() const { return getStatus_ != nullptr; }
  GetStatusFunction Status() const { return getStatus_; }

  // Loads Sidecar, pairs with it and hands it universe 1 and the idle counter. Returns the result of
  // SetBufp (1 when paired), or 0 when the library or one of its functions is missing.
  int LoadAndPair(std::uint8_t* universe1, std::uint16_t* idleCounter);

 private:
  GetStatusFunction getStatus_ = nullptr;
};

}  // namespace tavir::compat
