#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console/core/show/program_codec.h"
#include "console/core/show/scene_list.h"

namespace tavir::testing {

// The program as the scene list holds it: the count and every valid row, byte for byte.
inline std::vector<unsigned char> ProgramBytes(const SceneList& list) {
  std::vector<unsigned char> bytes(sizeof(list.stepCount) + list.stepCount * sizeof(SceneStep));
  std::memcpy(bytes.data(), &list.stepCount, sizeof(list.stepCount));
  std::memcpy(bytes.data() + sizeof(list.stepCount), list.steps.data(), list.stepCount * sizeof(SceneStep));
  return bytes;
}

// A one-universe program file of `steps` scenes: channel 1 at 10, 20, 30 ..., each held `holdTime`
// hundredths of a second.
inline void WriteSteppedProgram(const std::filesystem::path& path, std::size_t steps,
                                std::uint16_t holdTime) {
  std::vector<SceneStep> list(steps);
  for (std::size_t i = 0; i < steps; ++i) {
    list[i] = SceneStep{};
    list[i].holdTime = holdTime;
    list[i].levels[0][0] = static_cast<std::uint8_t>(10 * (i + 1));
  }
  const auto bytes = EncodeProgram(list, 1);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace tavir::testing
