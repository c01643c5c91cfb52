#pragma once

#include <cstring>
#include <vector>

#include "console/core/show/scene_list.h"

namespace tavir::testing {

// The program as the scene list holds it: the count and every valid row, byte for byte.
inline std::vector<unsigned char> ProgramBytes(const SceneList& list) {
  std::vector<unsigned char> bytes(sizeof(list.stepCount) + list.stepCount * sizeof(SceneStep));
  std::memcpy(bytes.data(), &list.stepCount, sizeof(list.stepCount));
  std::memcpy(bytes.data() + sizeof(list.stepCount), list.steps.data(), list.stepCount * sizeof(SceneStep));
  return bytes;
}

}  // namespace tavir::testing
