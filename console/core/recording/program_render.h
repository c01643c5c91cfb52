#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/result.h"
#include "console/core/recording/dmx_recorder.h"
#include "console/core/show/scene_list.h"

namespace tavir {

inline constexpr int kMaxRenderLoops = 10000;

struct RenderOptions {
  int frameRate = kDefaultRecordFrameRate;  // one of kRecordFrameRates
  bool newFormat = false;
  int loops = 1;  // passes through the program, 1..kMaxRenderLoops
};

struct RenderSummary {
  int universes = 0;
  std::uint32_t frames = 0;
  std::uint16_t framePeriodMs = 0;
  // How long the program ran on the simulated clock.
  std::uint64_t showMs = 0;
  // The file filled its 144000 frames before the last pass ended; it holds the show up to there.
  bool capacityReached = false;
};

// Plays a program through the console's playback engine on a simulated clock and records the output
// universes the engine writes, as the recorder would sample them live, into a recorded-program file.
// The engine loops through the program `loops` times; the file ends where the next pass would begin,
// so it holds the last scene's hold too. The file is written beside `out` and renamed over it once
// complete, so a failed render leaves an existing file as it was.
Result<RenderSummary> RenderSteps(std::span<const SceneStep> steps, int universes,
                                  const std::filesystem::path& out, const RenderOptions& options);

// The same for a program file (".shw"): every universe it stores is recorded.
Result<RenderSummary> RenderProgramFile(const std::filesystem::path& program,
                                        const std::filesystem::path& out, const RenderOptions& options);

}  // namespace tavir
