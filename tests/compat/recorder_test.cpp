// The recorder's F11/F12 logic on a hand-driven clock, read back through DrdReader.

#include "compat/dualink/recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_write_lock.h"
#include "tests/compat/recorder_test_support.h"
#include "tests/support/temp_dir.h"

namespace tavir::compat {
namespace {

constexpr const char* kKeyCaption = "Record DMX File";

struct RecorderRig {
  explicit RecorderRig(RecordConfig config = {}) : recorder(config, dir.path(), source, clock, notifier) {}
  testing::TempDir dir;
  FakeSource source;
  ManualClock clock;
  RecordingNotifier notifier;
  Recorder recorder;
};

std::string MagicOf(const std::filesystem::path& file) {
  const auto bytes = testing::ReadBytes(file);
  return bytes.size() >= 12 ? std::string(bytes.begin(), bytes.begin() + 12) : std::string();
}

// Every frame's level of channel 1 in each recorded universe.
std::vector<std::vector<std::uint8_t>> FirstChannels(const std::filesystem::path& file, int& universes) {
  DrdReader reader;
  EXPECT_EQ(reader.Open(file), DrdOpenResult::kOk);
  universes = reader.UniverseCount();
  std::vector<std::vector<std::uint8_t>> frames;
  std::array<DrdUniverse, 2> levels{};
  while (reader.ReadNextFrame(levels) == DrdReadResult::kOk) {
    std::vector<std::uint8_t> frame;
    for (int u = 0; u < universes; ++u) frame.push_back(levels[static_cast<std::size_t>(u)][0]);
    frames.push_back(frame);
  }
  return frames;
}

TEST(Recorder, F11StartsPausesAndResumesAndF12Stops) {
  RecorderRig rig;
  struct Step {
    RecorderKey key;
    RecorderState state;
    const char* message;
  };
  const Step steps[] = {
      {RecorderKey::kF11, RecorderState::kRecording, "已 开始录制(Start Recording...)！"},
      {RecorderKey::kF11, RecorderState::kPaused, "已 暂停录制(Pause Record)！"},
      {RecorderKey::kF11, RecorderState::kRecording, "继续 录制(Recording...)！"},
      {RecorderKey::kF12, RecorderState::kStopped, "已 停止录制(Stop Record)！"},
  };
  const std::uint8_t levelBefore[] = {10, 20, 30, 40};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    rig.source.Fill(0, levelBefore[i]);
    rig.recorder.OnKey(steps[i].key);
    EXPECT_EQ(rig.recorder.State(), steps[i].state) << "step " << i;
    EXPECT_EQ(rig.notifier.Last(), (std::pair<std::string, std::string>{steps[i].message, kKeyCaption}));
    EXPECT_EQ(rig.clock.FireTimes(3), steps[i].state == RecorderState::kRecording ? 3 : 0) << "step " << i;
  }
  EXPECT_EQ(rig.clock.period, 25u) << "40 frames per second by default";

  int universes = 0;
  const auto frames = FirstChannels(rig.recorder.LastFile(), universes);
  EXPECT_EQ(universes, 1);
  EXPECT_EQ(frames, (std::vector<std::vector<std::uint8_t>>{{10}, {10}, {10}, {30}, {30}, {30}}));
  EXPECT_EQ(MagicOf(rig.recorder.LastFile()), "TAVIR-REC 10") << "one universe";
  EXPECT_EQ(rig.recorder.LastFile().parent_path(), rig.dir.path());
}

TEST(Recorder, RecordsBothUniversesWhenUniverse1IsActiveAtTheStart) {
  RecorderRig rig;
  rig.source.universe1Active = true;
  rig.source.Fill(0, 1);
  rig.source.Fill(1, 2);
  rig.recorder.OnKey(RecorderKey::kF11);
  rig.clock.FireTimes(2);
  rig.source.Fill(1, 9);
  rig.clock.FireTimes(1);
  rig.recorder.Finish();
  int universes = 0;
  const auto frames = FirstChannels(rig.recorder.LastFile(), universes);
  EXPECT_EQ(universes, 2);
  EXPECT_EQ(frames, (std::vector<std::vector<std::uint8_t>>{{1, 2}, {1, 2}, {1, 9}}));
  EXPECT_EQ(MagicOf(rig.recorder.LastFile()), "TAVIR-REC 11");
}

TEST(Recorder, KeysAreSilentWhenReportOnIsOff) {
  RecordConfig config;
  config.reportOn = false;
  RecorderRig rig(config);
  for (auto key : {RecorderKey::kF11, RecorderKey::kF11, RecorderKey::kF11, RecorderKey::kF12}) rig.recorder.OnKey(key);
  EXPECT_EQ(rig.recorder.State(), RecorderState::kStopped);
  EXPECT_TRUE(rig.notifier.Shown().empty());
  EXPECT_TRUE(std::filesystem::exists(rig.recorder.LastFile()));
}

TEST(Recorder, F12WhileStoppedOnlySaysSoAndFinishingNothingIsSilent) {
  RecorderRig rig;
  rig.recorder.OnKey(RecorderKey::kF12);
  EXPECT_EQ(rig.notifier.Shown(),
            (std::vector<std::pair<std::string, std::string>>{{"已 停止录制(Stop Record)！", kKeyCaption}}));
  rig.recorder.Finish();
  EXPECT_EQ(rig.notifier.Shown().size(), 1u) << "StopDevice without a recording shows nothing";
  EXPECT_TRUE(rig.recorder.LastFile().empty());
  EXPECT_EQ(rig.recorder.State(), RecorderState::kStopped);
}

TEST(Recorder, StopsByItselfWhenRecordTimeIsReached) {
  RecordConfig config;
  config.sampleFrq = 10;
  config.recordTime = 2;
  RecorderRig rig(config);
  rig.recorder.OnKey(RecorderKey::kF11);
  EXPECT_EQ(rig.clock.FireTimes(100), 20) << "2 s at 10 frames per second";
  EXPECT_EQ(rig.recorder.State(), RecorderState::kStopped);
  EXPECT_EQ(rig.notifier.Last(), (std::pair<std::string, std::string>{"定时停止录制(Timer to Stop)!", "Record Dmx"}));
  DrdReader reader;
  ASSERT_EQ(reader.Open(rig.recorder.LastFile()), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), 20u);
  EXPECT_EQ(reader.FramePeriodMs(), 100);
}

TEST(Recorder, StoppingByItselfIsToldEvenWhenReportOnIsOff) {
  RecordConfig config;
  config.sampleFrq = 10;
  config.recordTime = 1;
  config.reportOn = false;
  RecorderRig rig(config);
  rig.recorder.OnKey(RecorderKey::kF11);
  EXPECT_EQ(rig.clock.FireTimes(100), 10);
  EXPECT_EQ(rig.recorder.State(), RecorderState::kStopped);
  EXPECT_EQ(
      rig.notifier.Shown(),
      (std::vector<std::pair<std::string, std::string>>{{"定时停止录制(Timer to Stop)!", "Record Dmx"}}))
      << "only the self-stop message, none for F11";
}

TEST(Recorder, StopsByItselfAtCapacity) {
  RecorderRig rig;
  rig.recorder.OnKey(RecorderKey::kF11);
  EXPECT_EQ(rig.clock.FireTimes(150000), 144000);
  EXPECT_EQ(rig.recorder.State(), RecorderState::kStopped);
  EXPECT_EQ(rig.notifier.Last(), (std::pair<std::string, std::string>{"停止录制(Stop)!", "Record Dmx"}));
  DrdReader reader;
  ASSERT_EQ(reader.Open(rig.recorder.LastFile()), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), 144000u);
}

TEST(Recorder, StaysStoppedWhenTheFileCannotBeCreated) {
  FakeSource source;
  ManualClock clock;
  RecordingNotifier notifier;
  testing::TempDir dir;
  Recorder recorder(RecordConfig{}, dir / "missing-folder", source, clock, notifier);
  recorder.OnKey(RecorderKey::kF11);
  EXPECT_EQ(recorder.State(), RecorderState::kStopped);
  EXPECT_FALSE(clock.Running());
  EXPECT_TRUE(notifier.Shown().empty());
}

// A host's recording under way looks cut short between checkpoints: the lock keeps the console's
// player and the tools from cutting it, paused or not, until F12 finishes it.
TEST(Recorder, HoldsItsFileLockedUntilTheRecordingEnds) {
  RecorderRig rig;
  rig.source.universe1Active = true;
  rig.recorder.OnKey(RecorderKey::kF11);
  // Past the checkpoint at frame 400, enough noise to push part of the tail out of the stream.
  for (int n = 0; n < 520; ++n) {
    for (std::size_t c = 0; c < rig.source.levels.size(); ++c)
      rig.source.levels[c] = static_cast<std::uint8_t>(n * 7 + c * 13);
    ASSERT_TRUE(rig.clock.Fire());
  }
  const auto file = rig.recorder.LastFile();
  ASSERT_EQ(ProbeDrd(file).result, DrdProbeResult::kCutRecording);
  EXPECT_TRUE(IsDrdBeingWritten(file));
  rig.recorder.OnKey(RecorderKey::kF11);
  ASSERT_EQ(rig.recorder.State(), RecorderState::kPaused);
  EXPECT_TRUE(IsDrdBeingWritten(file)) << "paused is still under way";
  EXPECT_FALSE(RepairDrd(file).ok());

  rig.recorder.OnKey(RecorderKey::kF12);
  EXPECT_FALSE(IsDrdBeingWritten(file));
  DrdReader reader;
  ASSERT_EQ(reader.Open(file), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), 520u);
}

TEST(RecordingFileName, LocalDateAndTimeWithMilliseconds) {
  const char* oldTz = std::getenv("TZ");
  const std::string saved = oldTz != nullptr ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2024-01-31 14:05:09.123 UTC
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1706709909123LL));
  EXPECT_EQ(RecordingFileName(when), "20240131-14_05_09-123.drd");
  EXPECT_EQ(RecordingFileName(when - std::chrono::milliseconds(123)), "20240131-14_05_09-000.drd");
  if (oldTz != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace tavir::compat
