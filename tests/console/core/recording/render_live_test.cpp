// A render against a live recording of the same program: the console plays it on its real clocks
// while the recorder samples the output, as an operator records a show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "console/core/console.h"
#include "console/core/recording/program_render.h"
#include "tests/console/core/recording/recorded_frames.h"
#include "tests/console/core/support/console_host_fixture.h"

namespace tavir {
namespace {

using testing::ProgramScene;
using testing::ProgramSteps;
using testing::ReadFrames;
using testing::RecordedFrame;

// Frames of 100 ms: a clock thread held up by a loaded machine still samples within one frame.
constexpr int kFrameRate = 10;

// Where live frame k + shift leaves the band of render frames k - 1 .. k + 1 (the levels a frame
// sampled up to one frame earlier or later could hold); empty when it never does. Render frames
// before the live recording's first are not compared.
std::string FirstMismatch(const std::vector<RecordedFrame>& render, const std::vector<RecordedFrame>& live,
                          int shift) {
  const int n = static_cast<int>(render.size());
  for (int k = 0; k < n; ++k) {
    const int j = k + shift;
    if (j < 0) continue;
    if (j >= static_cast<int>(live.size())) return "the live recording ends at frame " + std::to_string(j);
    for (std::size_t u = 0; u < render[0].size(); ++u) {
      for (std::size_t c = 0; c < kDrdChannels; ++c) {
        int low = 255, high = 0;
        for (int i = std::max(0, k - 1); i <= std::min(n - 1, k + 1); ++i) {
          low = std::min<int>(low, render[static_cast<std::size_t>(i)][u][c]);
          high = std::max<int>(high, render[static_cast<std::size_t>(i)][u][c]);
        }
        const int level = live[static_cast<std::size_t>(j)][u][c];
        if (level < low || level > high) {
          std::ostringstream what;
          what << "render frame " << k << ", live frame " << j << ", universe " << u << " channel " << c + 1
               << ": live " << level << ", render " << low << ".." << high;
          return what.str();
        }
      }
    }
  }
  return "";
}

class RenderAgainstLiveRecording : public testing::ConsoleHostFixture {};

TEST_F(RenderAgainstLiveRecording, BothHoldTheSameLevelsFrameForFrameWithinOneFrameOfTiming) {
  // Two one-second fades with half-second holds: channel 1 rises and falls, channel 2 rises only on
  // the second fade, channel 3 stays up, universe 1 climbs twice.
  const auto steps = ProgramSteps({{50, 100, {255, 0, 100}, 40}, {50, 100, {0, 200, 100}, 200}});

  Console console(host);
  console.Start();
  console.show().universeCount = 2;
  console.editor().LoadProgram(steps);
  console.engine().SetLoopEnabled(false);
  ASSERT_TRUE(console.recorder().SetFrameRate(kFrameRate));
  ASSERT_TRUE(console.recorder().SetUniverseCount(2));
  console.recorder().StartButton();
  ASSERT_EQ(console.recorder().state(), DmxRecorder::State::kRecording);
  console.engine().Play();
  ASSERT_TRUE(console.modes().IsPlaying());
  // Without the loop the engine stops after the last fade; the recording goes on through what would
  // be the last hold. The bound only keeps a hung engine from hanging the test.
  for (int i = 0; i < 3000 && !console.modes().IsStopped(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(console.modes().IsStopped());
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  console.recorder().StopButton();
  const auto live = ReadFrames(console.recorder().filePath());
  console.Shutdown();

  auto rendered = RenderSteps(steps, 2, folder / "render.drd",
                              RenderOptions{.frameRate = kFrameRate, .newFormat = false, .loops = 1});
  ASSERT_TRUE(rendered.ok()) << rendered.error().message;
  const auto render = ReadFrames(folder / "render.drd");
  ASSERT_EQ(render.size(), rendered.value().frames);
  ASSERT_GT(render.size(), 20u);
  ASSERT_EQ(render.back()[0][1], 200) << "the render ends on the second scene";

  // The live recording started a moment before Play, so its frames stand a little earlier or later
  // than the render's by an offset the operator chose; look for the one that fits.
  std::string closest;
  for (int shift = -3; shift <= 3; ++shift) {
    const std::string mismatch = FirstMismatch(render, live, shift);
    if (mismatch.empty()) return SUCCEED() << "shift " << shift;
    closest += "\n  shift " + std::to_string(shift) + ": " + mismatch;
  }
  ADD_FAILURE() << "no alignment of the " << live.size() << " live frames fits the " << render.size()
                << " rendered ones within one frame:" << closest;
}

}  // namespace
}  // namespace tavir
