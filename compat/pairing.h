#pragma once

// What Dualink and Sidecar agree on without a header of the other: the pairing value and the
// signatures of the Sidecar functions Dualink looks up by name.

#include <cstdint>

namespace tavir::compat {

// Dualink hands it to Setmm before anything else; Sidecar only shares its buffers with a caller
// that did.
inline constexpr std::uint32_t kPairingValue = 0x5A17C0DEu;

inline constexpr const char* kSidecarLibraryName = "libSidecar.so";

using SetmmFunction = int (*)(int value);
using GetStatusFunction = std::uint16_t (*)();
using GetBufDataFunction = int (*)(std::uint8_t* dst);
using GetBufpFunction = std::uint8_t* (*)();
using SetBufpFunction = int (*)(std::uint8_t* buffer, std::uint16_t* idleCounter);

}  // namespace tavir::compat
