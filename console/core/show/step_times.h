#pragma once

#include <atomic>
#include <cstdint>

#include "console/core/show/scene_list.h"

namespace tavir {

// Hold and fade of a step are the one part of a playing list the window's thread may change during
// playback, so both sides read and write them whole through these.
inline std::uint16_t LoadHoldTime(const SceneStep& step) {
  return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(step.holdTime)).load(std::memory_order_relaxed);
}
inline std::uint16_t LoadFadeTime(const SceneStep& step) {
  return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(step.fadeTime)).load(std::memory_order_relaxed);
}
inline void StoreHoldTime(SceneStep& step, std::uint16_t hundredths) {
  std::atomic_ref<std::uint16_t>(step.holdTime).store(hundredths, std::memory_order_relaxed);
}
inline void StoreFadeTime(SceneStep& step, std::uint16_t hundredths) {
  std::atomic_ref<std::uint16_t>(step.fadeTime).store(hundredths, std::memory_order_relaxed);
}

}  // namespace tavir
