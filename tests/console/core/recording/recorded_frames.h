#pragma once

// Every frame of a recorded-program file, decoded in order, for tests that compare recordings.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/drd/drd_reader.h"
#include "console/core/show/scene_list.h"

namespace tavir::testing {

using RecordedFrame = std::vector<DrdUniverse>;

inline std::vector<RecordedFrame> ReadFrames(const std::filesystem::path& path) {
  DrdReader reader;
  std::vector<RecordedFrame> frames;
  EXPECT_EQ(reader.Open(path), DrdOpenResult::kOk) << path;
  if (!reader.IsOpen()) return frames;
  RecordedFrame levels(static_cast<std::size_t>(reader.UniverseCount()));
  for (std::uint32_t n = 0; n < reader.FrameCount(); ++n) {
    if (reader.ReadNextFrame(levels) != DrdReadResult::kOk) {
      ADD_FAILURE() << path << ": frame " << n << " does not decode";
      break;
    }
    frames.push_back(levels);
  }
  return frames;
}

// A scene of a test program: hold and fade in hundredths, the first channels of universe 0 and one
// level for all of universe 1.
struct ProgramScene {
  std::uint16_t hold;
  std::uint16_t fade;
  std::vector<std::uint8_t> universe0;
  std::uint8_t universe1 = 0;
};

inline std::vector<SceneStep> ProgramSteps(const std::vector<ProgramScene>& scenes) {
  std::vector<SceneStep> steps(scenes.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].holdTime = scenes[i].hold;
    steps[i].fadeTime = scenes[i].fade;
    for (std::size_t c = 0; c < scenes[i].universe0.size(); ++c)
      steps[i].levels[0][c] = scenes[i].universe0[c];
    steps[i].levels[1].fill(scenes[i].universe1);
  }
  return steps;
}

}  // namespace tavir::testing
