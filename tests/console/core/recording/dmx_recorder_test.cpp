// The recorder on a hand-driven clock: what it samples, the file it makes, its buttons, refusals,
// the show-list requests and timed recording.

#include "console/core/recording/dmx_recorder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/drd/drd_reader.h"
#include "console/core/recording/rec_play_time.h"
#include "tests/console/core/recording/recording_rig.h"

namespace tavir {
namespace {

using testing::RecordingRig;

constexpr const char* kFileName = "20240131-14_05_09.drd";

// Reads every frame of a finished recording.
std::vector<std::vector<DrdUniverse>> ReadFrames(const std::filesystem::path& path, int universes) {
  DrdReader reader;
  EXPECT_EQ(reader.Open(path), DrdOpenResult::kOk) << path;
  EXPECT_EQ(reader.UniverseCount(), universes);
  std::vector<std::vector<DrdUniverse>> frames;
  std::vector<DrdUniverse> out(universes);
  while (reader.ReadNextFrame(out) == DrdReadResult::kOk) frames.push_back(out);
  return frames;
}

class DmxRecorderTest : public ::testing::Test {
 protected:
  RecordingRig rig;
  DmxRecorder& recorder = rig.recorder;
};

TEST_F(DmxRecorderTest, RecordsWhatTheOutputHeldAtEveryTick) {
  ASSERT_TRUE(recorder.SetUniverseCount(3));
  ASSERT_TRUE(recorder.SetFrameRate(50));
  recorder.StartButton();
  ASSERT_EQ(rig.timer.period(), 20u);
  // Levels change between ticks, as the engine changes them; universe 2 never moves.
  for (int n = 0; n < 12; ++n) {
    rig.Output(0)[n] = static_cast<std::uint8_t>(10 + n);
    rig.Output(1).fill(static_cast<std::uint8_t>(n * 20));
    rig.timer.Advance(20);
  }
  EXPECT_EQ(recorder.ElapsedMs(), 12u * 20u);
  EXPECT_EQ(recorder.ElapsedText(), "00:00:00.240");
  recorder.StopButton();
  EXPECT_FALSE(rig.timer.armed());
  EXPECT_EQ(recorder.filePath(), rig.Chases(kFileName));

  const auto frames = ReadFrames(rig.Chases(kFileName), 3);
  ASSERT_EQ(frames.size(), 12u);
  for (int n = 0; n < 12; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    EXPECT_EQ(frames[n][0][n], 10 + n);
    EXPECT_EQ(frames[n][0][n + 1], 0);
    EXPECT_EQ(frames[n][1][511], n * 20);
    EXPECT_EQ(frames[n][2], DrdUniverse{});
  }
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST_F(DmxRecorderTest, InputModeRecordsTheInputUniverses) {
  rig.modes.inputMode = true;
  rig.Input(0).fill(77);
  rig.Output(0).fill(5);
  recorder.StartButton();
  // The source is chosen at start: leaving input mode does not switch it.
  rig.modes.inputMode = false;
  rig.timer.Advance(25 * 3);
  recorder.StopButton();
  const auto frames = ReadFrames(rig.Chases(kFileName), 1);
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& frame : frames) EXPECT_EQ(frame[0][100], 77);
}

TEST_F(DmxRecorderTest, FrameRatesGiveTheirPeriodsAndOthersAreRefused) {
  const std::pair<int, std::uint32_t> rates[] = {{1, 1000}, {2, 500}, {10, 100}, {20, 50},
                                                 {25, 40},  {40, 25}, {50, 20}};
  for (const auto& [rate, period] : rates) {
    SCOPED_TRACE(rate);
    ASSERT_TRUE(recorder.SetFrameRate(rate));
    recorder.StartButton();
    EXPECT_EQ(rig.timer.period(), period);
    EXPECT_FALSE(recorder.frameRateEnabled());
    EXPECT_FALSE(recorder.SetFrameRate(kDefaultRecordFrameRate)) << "the rate box is locked while recording";
    recorder.StopButton();
    rig.wallTime += 1;  // a new file name for every recording
  }
  EXPECT_FALSE(recorder.SetFrameRate(30));
  EXPECT_FALSE(recorder.SetFrameRate(0));
  EXPECT_EQ(recorder.frameRate(), 50);
}

TEST_F(DmxRecorderTest, StartButtonCaptionsFollowTheStates) {
  EXPECT_EQ(recorder.StartCaption(), "开始录制");
  EXPECT_FALSE(recorder.stopEnabled());
  recorder.StartButton();
  EXPECT_EQ(recorder.StartCaption(), "暂停录制");
  EXPECT_TRUE(recorder.stopEnabled());
  rig.timer.Advance(50);
  recorder.StartButton();
  EXPECT_EQ(recorder.StartCaption(), "继续录制");
  EXPECT_FALSE(rig.timer.armed());
  EXPECT_EQ(rig.clock.runState(), RecPlayRunState::kPaused);
  rig.timer.Advance(500);  // nothing is recorded while paused
  recorder.StartButton();
  EXPECT_EQ(recorder.StartCaption(), "暂停录制");
  rig.timer.Advance(50);
  recorder.StopButton();
  EXPECT_EQ(recorder.StartCaption(), "录制");
  EXPECT_FALSE(recorder.stopEnabled());
  EXPECT_EQ(rig.clock.direction(), RecPlayDirection::kPlaying);
  EXPECT_EQ(ReadFrames(rig.Chases(kFileName), 1).size(), 4u);
}

TEST_F(DmxRecorderTest, AsksTheShowListForTheMusicOfItsRow) {
  recorder.SetMusicNumber(7);
  recorder.StartButton();
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"start 7", "controls "}));
  recorder.StartButton();
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"pause 7", "controls "}));
  recorder.StartButton();
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"start 7", "controls "}));
  recorder.StopButton();
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"stop 7", "controls play|box", "state 0"}));
}

TEST_F(DmxRecorderTest, PauseResumeAndStopActOnTheRowChosenAtStart) {
  recorder.SetMusicNumber(3);
  recorder.StartButton();
  recorder.SetMusicNumber(5);
  recorder.StartButton();
  recorder.SetMusicNumber(6);
  recorder.StartButton();
  recorder.SetMusicNumber(8);
  recorder.StopButton();
  EXPECT_EQ(rig.showList.Take(),
            (std::vector<std::string>{"start 3", "controls ", "pause 3", "controls ", "start 3", "controls ",
                                      "stop 3", "controls play|box", "state 0"}));
  recorder.StartButton();
  EXPECT_EQ(rig.showList.Take().front(), "start 8") << "the next recording reads the box again";
}

TEST_F(DmxRecorderTest, TimedRecordingTimesAreTheTimeTheDialogOpens) {
  const int started = recorder.NowSecondsOfDay();
  EXPECT_EQ(recorder.timed().startTime(), started);
  rig.wallTime += 2 * 3600 + 61;
  recorder.SetTimedRecordingToNow();
  EXPECT_EQ(recorder.timed().startTime(), started + 2 * 3600 + 61);
  EXPECT_EQ(recorder.timed().stopTime(), started + 2 * 3600 + 61);

  // Armed times stay as the operator set them.
  recorder.timed().SetStartTime(recorder.NowSecondsOfDay() + 10);
  recorder.timed().SetStopTime(recorder.NowSecondsOfDay() + 20);
  ASSERT_TRUE(recorder.ArmTimedRecording());
  rig.wallTime += 5;
  recorder.SetTimedRecordingToNow();
  EXPECT_EQ(recorder.timed().startTime(), started + 2 * 3600 + 61 + 10);
}

TEST_F(DmxRecorderTest, SettingsThatShapeTheFileAreRefusedWhileRecording) {
  recorder.StartButton();
  EXPECT_FALSE(recorder.SetUniverseCount(4));
  EXPECT_FALSE(recorder.SetNewFormat(true));
  recorder.StartButton();  // paused: still refused
  EXPECT_FALSE(recorder.SetUniverseCount(4));
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>(3, "正在录制...,不能设置！")));
  EXPECT_EQ(recorder.universeCount(), 1);
  EXPECT_FALSE(recorder.newFormat());
  recorder.StopButton();
  EXPECT_TRUE(recorder.SetUniverseCount(16));
  EXPECT_TRUE(recorder.SetNewFormat(true));
  EXPECT_FALSE(recorder.SetUniverseCount(17));
  EXPECT_FALSE(recorder.SetUniverseCount(0));
  EXPECT_EQ(recorder.universeCount(), 16);
}

TEST_F(DmxRecorderTest, NewFormatAndUniverseCountReachTheFile) {
  ASSERT_TRUE(recorder.SetUniverseCount(16));
  ASSERT_TRUE(recorder.SetNewFormat(true));
  recorder.StartButton();
  rig.timer.Advance(25 * 2);
  recorder.StopButton();
  DrdReader reader;
  ASSERT_EQ(reader.Open(rig.Chases(kFileName)), DrdOpenResult::kOk);
  EXPECT_TRUE(reader.HasFrameTable());
  EXPECT_EQ(reader.UniverseCount(), 16);
  EXPECT_EQ(reader.FrameCount(), 2u);
  EXPECT_EQ(reader.FramePeriodMs(), 25);
}

TEST_F(DmxRecorderTest, AFileThatCannotBeCreatedIsReportedAndNothingStarts) {
  std::filesystem::remove_all(rig.folder / kChasesFolder);
  {
    std::ofstream blocker(rig.folder / kChasesFolder);  // a file where the folder should be
  }
  recorder.StartButton();
  const std::string expected = "无法创建录制文件：" + rig.Chases(kFileName).string();
  ASSERT_EQ(rig.port.Messages().size(), 1u);
  EXPECT_EQ(rig.port.Messages()[0].substr(0, expected.size()), expected);
  EXPECT_GT(rig.port.Messages()[0].size(), expected.size() + 1) << "the reason follows the path";
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kIdle);
  EXPECT_EQ(recorder.StartCaption(), "开始录制");
  EXPECT_FALSE(rig.timer.armed());
  EXPECT_TRUE(rig.showList.Take().empty()) << "no music starts for a recording that cannot be made";
}

TEST_F(DmxRecorderTest, StartIsRefusedWhileThePlayerHasTheClock) {
  ASSERT_TRUE(rig.clock.Run(RecPlayDirection::kPlaying, 25));
  recorder.StartButton();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"请先停止 播放录制程序!"}));
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kIdle);
  EXPECT_EQ(rig.clock.direction(), RecPlayDirection::kPlaying);
  EXPECT_FALSE(std::filesystem::exists(rig.Chases(kFileName)));
}

TEST_F(DmxRecorderTest, TheFullFileEndsTheRecordingAsStopDoes) {
  ASSERT_TRUE(recorder.SetFrameRate(50));
  recorder.SetMusicNumber(2);
  recorder.StartButton();
  rig.showList.Take();
  rig.Output(0)[0] = 9;
  rig.timer.Advance(std::uint64_t{kDrdFrameCapacity} * 20 + 200);
  EXPECT_FALSE(rig.timer.armed()) << "the clock ended at the 144000th frame";
  EXPECT_EQ(recorder.ElapsedMs(), std::uint64_t{kDrdFrameCapacity} * 20);
  recorder.DisplayTick();
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kIdle);
  EXPECT_EQ(recorder.StartCaption(), "录制");
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"stop 2", "controls play|box", "state 0"}));
  DrdReader reader;
  ASSERT_EQ(reader.Open(rig.Chases(kFileName)), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), kDrdFrameCapacity);
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST(TimedRecording, RefusalsAndDurations) {
  struct Case {
    int start, stop, now;
    const char* refusal;  // null: armed
    const char* duration;
  };
  const Case cases[] = {
      {36000, 36000, 35000, "停止时间，要大于启动时间！", "00:00"},
      {36000, 35000, 35000, "停止时间，要大于启动时间！", "00:00"},
      {36000, 39601, 35000, "录制时长，不能大于1小时！", "01:00:01"},
      {36000, 37000, 36000, "启动时间，必须大于当前时间！", "16:40"},
      {36000, 39600, 35999, nullptr, "01:00:00"},
      {36000, 39599, 35999, nullptr, "59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.stop) + " at " + std::to_string(c.now));
    testing::ScriptedOperator port;
    TimedRecording timed(c.now);
    timed.SetStartTime(c.start);
    EXPECT_EQ(timed.stopTime(), c.start) << "the stop follows the start";
    timed.SetStopTime(c.stop);
    EXPECT_EQ(timed.DurationText(), c.duration);
    EXPECT_EQ(timed.Arm(c.now, port), c.refusal == nullptr);
    EXPECT_EQ(timed.armed(), c.refusal == nullptr);
    EXPECT_EQ(port.Messages(), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
  }
}

TEST_F(DmxRecorderTest, TimedRecordingStartsAndStopsOnTheWallClock) {
  const int now = recorder.NowSecondsOfDay();
  recorder.timed().SetStartTime(now + 2);
  recorder.timed().SetStopTime(now + 4);
  ASSERT_TRUE(recorder.timed().Arm(now, rig.port));
  auto displaySecond = [&] {
    rig.wallTime += 1;
    for (int i = 0; i < 5; ++i) recorder.DisplayTick();  // the wall clock is read every fifth tick
    rig.timer.Advance(1000);
  };
  displaySecond();
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kIdle);
  EXPECT_EQ(recorder.clockText(), "14:05:10");
  displaySecond();
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kRecording);
  displaySecond();
  displaySecond();
  EXPECT_EQ(recorder.state(), DmxRecorder::State::kIdle);
  EXPECT_FALSE(recorder.timed().armed());
  EXPECT_EQ(recorder.filePath().filename(), "20240131-14_05_11.drd");
  EXPECT_EQ(ReadFrames(recorder.filePath(), 1).size(), 80u) << "two seconds at 40 frames per second";
}

TEST(RecPlayTime, Formats) {
  EXPECT_EQ(FormatPlayTime(62345), "00:01:02.345");
  EXPECT_EQ(FormatPlayTime(3600000 + 59 * 60000 + 5), "01:59:00.005");
  EXPECT_EQ(FormatTimeOfDay(14 * 3600 + 5 * 60 + 9), "14:05:09");
}

}  // namespace
}  // namespace tavir
