#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavir {

inline constexpr std::size_t kChannelsPerUniverse = 512;
// Universes the faders, scenes and interface box use (shown as "DMX域" 1 and 2).
inline constexpr std::size_t kSceneUniverses = 2;
// Output and input universes the console keeps; the recorder and player address them all.
inline constexpr std::size_t kConsoleUniverses = 16;

// 512 DMX levels; element 0 is DMX channel 1.
using UniverseBuffer = std::array<std::uint8_t, kChannelsPerUniverse>;

static_assert(sizeof(UniverseBuffer) == kChannelsPerUniverse);

}  // namespace tavir
