#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "console/core/show/universe_buffer.h"

namespace tavir {

// Capacity of every scene list; also the bound of an append.
inline constexpr std::size_t kSceneListCapacity = 3000;

// One scene row: hold and fade in hundredths of a second, levels of universes 0 and 1.
struct SceneStep {
  std::uint16_t stepNumber;  // 1-based position in its list
  std::uint16_t holdTime;    // held after the fade, hundredths of a second
  std::uint16_t fadeTime;    // crossfade into this scene, hundredths of a second; 0 = cut
  std::array<UniverseBuffer, kSceneUniverses> levels;
};

// One program: the steps 0 .. stepCount - 1 are valid, the rest are zero or stale.
struct SceneList {
  std::uint16_t channelsPerUniverse;  // always 512
  std::uint16_t stepCount;
  std::array<SceneStep, kSceneListCapacity> steps;
};

static_assert(sizeof(SceneStep) == 1030, "a scene row is 1030 bytes with no padding");
static_assert(sizeof(SceneList) == 4 + kSceneListCapacity * 1030, "a scene list is one 3,090,004-byte block");
static_assert(std::is_trivially_copyable_v<SceneList>);

}  // namespace tavir
