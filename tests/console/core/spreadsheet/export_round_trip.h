#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "console/core/show/scene_list.h"
#include "console/core/spreadsheet/spreadsheet_import.h"
#include "tests/support/scripted_operator.h"

namespace tavir::testing {

// A program whose times include those that decimal seconds turn into a hundredth too few when
// multiplied in binary (0.29 s, 0.57 s, 2.01 s ...), the longest time, cuts, and levels of both
// universes that differ from scene to scene and channel to channel.
inline std::vector<SceneStep> RoundTripProgram(int count) {
  static constexpr std::uint16_t kTimes[] = {29, 57, 58, 113, 201, 65535, 0, 1, 100, 12345, 655, 9999};
  std::vector<SceneStep> steps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    SceneStep& step = steps[static_cast<std::size_t>(i)];
    step.stepNumber = static_cast<std::uint16_t>(i + 1);
    step.holdTime = i < 12 ? kTimes[i] : static_cast<std::uint16_t>((i * 331) % 65536);
    step.fadeTime = i < 12 ? kTimes[11 - i] : static_cast<std::uint16_t>((65535 - i * 97) % 65536);
    for (std::size_t u = 0; u < 2; ++u) {
      for (std::size_t k = 0; k < kChannelsPerUniverse; ++k)
        step.levels[u][k] =
            static_cast<std::uint8_t>((i * 7 + static_cast<int>(k) * 13 + static_cast<int>(u) * 101) % 256);
    }
  }
  return steps;
}

// The import's whole path, file by file, into a program of `maxStep` scenes that starts empty; the
// scenes it ends with.
struct ImportedProgram {
  int sceneCount = 0;
  std::vector<SceneStep> steps;
  std::vector<std::string> messages;
};
inline ImportedProgram ImportWorkbooks(const std::vector<std::filesystem::path>& files, int maxStep) {
  ShowData show;
  show.maxStep = maxStep;
  ConsoleModes modes;
  ScriptedOperator port;
  ProgramEditor editor{show, modes, port};
  SpreadsheetImport importer{show, editor, modes, port};
  for (const auto& file : files) importer.ImportWorkbook(file);
  ImportedProgram out;
  out.sceneCount = editor.sceneCount();
  out.steps.assign(show.editedList().steps.begin(), show.editedList().steps.begin() + out.sceneCount);
  out.messages = port.Messages();
  return out;
}

// Scene by scene, so a difference names the scene and the field.
inline void ExpectSameScenes(const std::vector<SceneStep>& expected, const std::vector<SceneStep>& actual,
                             bool secondUniverse) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].stepNumber, expected[i].stepNumber) << "scene " << i + 1;
    EXPECT_EQ(actual[i].holdTime, expected[i].holdTime) << "hold of scene " << i + 1;
    EXPECT_EQ(actual[i].fadeTime, expected[i].fadeTime) << "fade of scene " << i + 1;
    EXPECT_EQ(actual[i].levels[0], expected[i].levels[0]) << "universe 1 of scene " << i + 1;
    if (secondUniverse) {
      EXPECT_EQ(actual[i].levels[1], expected[i].levels[1]) << "universe 2 of scene " << i + 1;
    } else {
      EXPECT_EQ(actual[i].levels[1], UniverseBuffer{}) << "universe 2 of scene " << i + 1;
    }
  }
}

}  // namespace tavir::testing
