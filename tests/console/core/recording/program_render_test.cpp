#include "console/core/recording/program_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "common/drd/drd_reader.h"
#include "console/core/output/scale_level.h"
#include "console/core/recording/simulated_timeline.h"
#include "console/core/show/program_codec.h"
#include "tests/console/core/recording/recorded_frames.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::ProgramScene;
using testing::ProgramSteps;
using testing::ReadFrames;
using testing::TempDir;

// A hold of h hundredths ends after 10h - 2 ms on the engine's hold timer.
constexpr std::uint64_t HoldMs(std::uint16_t hundredths) {
  return std::uint64_t{hundredths} * 10 - 2;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SimulatedTimeline, EachFrameSeesEveryTickUpToItsTimeAndNoneAfterTheEnd) {
  int ticks = 0;
  std::vector<int> seen;
  SimulatedTimeline timeline(10, [&](std::uint64_t frame) {
    EXPECT_EQ(frame, seen.size());
    seen.push_back(ticks);
  });
  ASSERT_TRUE(timeline.Start(5, [&] { return ++ticks < 1000; }));
  while (timeline.now() < 100) {
    const std::uint64_t before = timeline.now();
    timeline.Wait(20);
    EXPECT_EQ(timeline.now(), before + 5) << "a tick ends the wait";
    if (timeline.now() == 60) timeline.EndFramesAt(75);
  }
  EXPECT_EQ(ticks, 20);
  // Frame n (at 10n ms) comes after the tick at 10n, as the engine's reaction to it would.
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
}

TEST(SimulatedTimeline, WaitsWithoutATimerRunTheirFullLengthAndATickThatEndsItselfStops) {
  std::vector<std::uint64_t> frames;
  SimulatedTimeline timeline(40, [&](std::uint64_t frame) { frames.push_back(frame); });
  timeline.Wait(100);
  EXPECT_EQ(timeline.now(), 100u);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 2}));
  int ticks = 0;
  ASSERT_TRUE(timeline.Start(7, [&] { return ++ticks < 2; }));
  timeline.Wait(50);
  timeline.Wait(50);
  timeline.Wait(50);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(timeline.now(), 164u) << "ticks at 107 and 114, then a full wait";
  EXPECT_FALSE(timeline.Start(0, [] { return true; }));
}

TEST(ProgramRender, CutsChangeOnTheFrameAfterEachHoldEndsAndTheFileEndsWhereTheNextPassBegins) {
  TempDir folder;
  const auto out = folder / "cuts.drd";
  const auto steps = ProgramSteps({{100, 0, {10, 11}, 1}, {100, 0, {20, 21}, 2}});
  auto rendered = RenderSteps(steps, 2, out, RenderOptions{.frameRate = 40, .newFormat = false, .loops = 2});
  ASSERT_TRUE(rendered.ok()) << rendered.error().message;
  const std::uint64_t pass = 2 * HoldMs(100);
  EXPECT_EQ(rendered.value().showMs, 2 * pass);
  EXPECT_EQ(rendered.value().frames, (2 * pass + 24) / 25);
  EXPECT_FALSE(rendered.value().capacityReached);

  const auto frames = ReadFrames(out);
  ASSERT_EQ(frames.size(), rendered.value().frames);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const bool first = (k * 25 / HoldMs(100)) % 2 == 0;
    ASSERT_EQ(frames[k][0][0], first ? 10 : 20) << "frame " << k;
    ASSERT_EQ(frames[k][0][1], first ? 11 : 21) << "frame " << k;
    ASSERT_EQ(frames[k][0][2], 0) << "frame " << k;
    ASSERT_EQ(frames[k][1][511], first ? 1 : 2) << "frame " << k;
  }
}

TEST(ProgramRender, AFadeIsSampledAtTheEnginesPositionOfEachFrameTime) {
  TempDir folder;
  const auto out = folder / "fade.drd";
  // A one-second fade moves one position every 4 ms; 50 frames/s samples every fifth position.
  const auto steps = ProgramSteps({{50, 100, {200, 0, 255}, 90}});
  auto rendered = RenderSteps(steps, 2, out, RenderOptions{.frameRate = 50, .newFormat = true, .loops = 1});
  ASSERT_TRUE(rendered.ok()) << rendered.error().message;
  EXPECT_EQ(rendered.value().showMs, 255u * 4 + HoldMs(50));
  const auto frames = ReadFrames(out);
  ASSERT_EQ(frames.size(), (255u * 4 + HoldMs(50) + 19) / 20);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const auto position = static_cast<std::uint8_t>(std::min<std::size_t>(255, 5 * k));
    ASSERT_EQ(frames[k][0][0], ScaleLevel(200, position)) << "frame " << k;
    ASSERT_EQ(frames[k][0][2], ScaleLevel(255, position)) << "frame " << k;
    ASSERT_EQ(frames[k][1][100], ScaleLevel(90, position)) << "frame " << k;
  }
  EXPECT_EQ(frames.back()[0][0], 200) << "the hold after the fade is in the file";
}

TEST(ProgramRender, OptionsSetRatePassesFormatAndUniverses) {
  const auto steps = ProgramSteps({{100, 0, {5}, 6}});
  const struct Case {
    RenderOptions options;
    int universes;
    std::uint16_t period;
    std::uint32_t frames;
  } cases[] = {
      {{.frameRate = 1, .newFormat = false, .loops = 3}, 2, 1000, 3},
      {{.frameRate = 50, .newFormat = true, .loops = 1}, 2, 20, 50},
      {{.frameRate = 25, .newFormat = false, .loops = 2}, 1, 40, 50},
      {{.frameRate = 2, .newFormat = true, .loops = 7}, 1, 500, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rate " << c.options.frameRate << " loops " << c.options.loops);
    TempDir folder;
    const auto out = folder / "take.drd";
    auto rendered = RenderSteps(steps, c.universes, out, c.options);
    ASSERT_TRUE(rendered.ok()) << rendered.error().message;
    EXPECT_EQ(rendered.value().frames, c.frames);
    EXPECT_EQ(rendered.value().showMs, HoldMs(100) * static_cast<std::uint64_t>(c.options.loops));
    DrdReader reader;
    ASSERT_EQ(reader.Open(out), DrdOpenResult::kOk);
    EXPECT_EQ(reader.FramePeriodMs(), c.period);
    EXPECT_EQ(reader.FrameCount(), c.frames);
    EXPECT_EQ(reader.UniverseCount(), c.universes);
    EXPECT_EQ(reader.HasFrameTable(), c.options.newFormat);
    const auto head = testing::ReadBytes(out);
    ASSERT_GT(head.size(), 11u);
    EXPECT_EQ(head[11], c.universes == 1 ? '0' : '2');
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::filesystem::path>{"take.drd"})
        << "no temporary file left";
  }
}

TEST(ProgramRender, AProgramFileRendersAsItsStepsWithTheUniversesItStores) {
  TempDir folder;
  const auto steps = ProgramSteps({{30, 20, {1, 2, 3}, 4}, {10, 0, {9}, 8}});
  const auto bytes = EncodeProgram(steps, 1);
  {
    std::ofstream file(folder / "show.shw", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const RenderOptions options{.frameRate = 20, .newFormat = false, .loops = 3};
  auto fromFile = RenderProgramFile(folder / "show.shw", folder / "file.drd", options);
  ASSERT_TRUE(fromFile.ok()) << fromFile.error().message;
  EXPECT_EQ(fromFile.value().universes, 1);
  // Universe 1 is not in the file, so the direct render of the steps leaves it out too.
  auto oneUniverse = ProgramSteps({{30, 20, {1, 2, 3}, 0}, {10, 0, {9}, 0}});
  ASSERT_TRUE(RenderSteps(oneUniverse, 1, folder / "steps.drd", options).ok());
  EXPECT_EQ(testing::ReadBytes(folder / "file.drd"), testing::ReadBytes(folder / "steps.drd"));
}

TEST(ProgramRender, RefusalsLeaveAnExistingOutputAndNoTemporaryFile) {
  TempDir folder;
  const auto steps = ProgramSteps({{100, 0, {5}, 6}});
  const auto good = EncodeProgram(steps, 2);
  auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(folder / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("good.shw", good);
  write("cut.shw",
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
  write("text.shw", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                                              'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'});
  write("empty.shw", EncodeProgram({}, 2));
  write("old.drd", {'k', 'e', 'e', 'p'});
  std::filesystem::create_directory(folder / "folder.drd");
  const std::vector<std::filesystem::path> before = FilesIn(folder.path());

  const struct Case {
    const char* program;
    std::filesystem::path out;
    RenderOptions options;
    const char* says;
  } cases[] = {
      {"missing.shw", folder / "old.drd", {}, "missing.shw"},
      {"cut.shw", folder / "old.drd", {}, "damaged program"},
      {"text.shw", folder / "old.drd", {}, "not a program file"},
      {"empty.shw", folder / "old.drd", {}, "no scenes"},
      {"good.shw", folder / "no-such-folder" / "new.drd", {}, "cannot create a file in"},
      {"good.shw", folder / "folder.drd", {}, "cannot replace"},
      {"good.shw", folder / "old.drd", {.frameRate = 33}, "frame rate 33"},
      {"good.shw", folder / "old.drd", {.loops = 0}, "loops must be"},
      {"good.shw", folder / "old.drd", {.loops = kMaxRenderLoops + 1}, "loops must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    auto rendered = RenderProgramFile(folder / c.program, c.out, c.options);
    ASSERT_FALSE(rendered.ok());
    EXPECT_NE(rendered.error().message.find(c.says), std::string::npos) << rendered.error().message;
    EXPECT_EQ(FilesIn(folder.path()), before);
    EXPECT_EQ(testing::ReadText(folder / "old.drd"), "keep");
  }
}

TEST(ProgramRender, AShowLongerThanTheFileHoldsStopsAtItsCapacityWithAValidFile) {
  TempDir folder;
  const auto out = folder / "long.drd";
  // Five passes of a 655 s hold at 50 frames/s would take about 164000 frames.
  const auto steps = ProgramSteps({{65535, 0, {77}, 1}});
  auto rendered = RenderSteps(steps, 1, out, RenderOptions{.frameRate = 50, .newFormat = false, .loops = 5});
  ASSERT_TRUE(rendered.ok()) << rendered.error().message;
  EXPECT_TRUE(rendered.value().capacityReached);
  EXPECT_EQ(rendered.value().frames, kDrdFrameCapacity);
  EXPECT_EQ(rendered.value().showMs, std::uint64_t{kDrdFrameCapacity} * 20);
  DrdReader reader;
  ASSERT_EQ(reader.Open(out), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), kDrdFrameCapacity);
  std::vector<DrdUniverse> levels(1);
  ASSERT_EQ(reader.SeekFrame(kDrdFrameCapacity - 1, levels), DrdReadResult::kOk);
  EXPECT_EQ(levels[0][0], 77);
}

}  // namespace
}  // namespace tavir
