// The recorded-program player on a hand-driven clock: opening, playing into the output, stepping,
// jumping, the slider, loop and stop at the end, refusals and the offer to recover a cut recording.

#include "console/core/recording/recorded_player.h"

#include <gtest/gtest.h>

#include "common/drd/drd_writer.h"
#include "console/core/output/scale_level.h"
#include "tests/common/drd/recording_process.h"
#include "tests/console/core/recording/recording_files.h"
#include "tests/console/core/recording/recording_rig.h"

namespace tavir {
namespace {

using testing::FrameLevels;
using testing::kPeriod;
using testing::RecordingProcess;
using testing::RecordingRig;
using testing::WriteCutRecording;
using testing::WriteRecording;

class RecordedPlayerTest : public ::testing::Test {
 protected:
  RecordingRig rig;
  RecordedPlayer& player = rig.player;

  // Opens `path` with the Open button.
  void Open(const std::filesystem::path& path) {
    rig.port.QueueOpenFile(path);
    player.OpenButton();
  }
  void OpenRecording(int frames, int universes = 2, bool newFormat = false) {
    WriteRecording(rig.Chases("show.drd"), frames, universes, newFormat);
    Open(rig.Chases("show.drd"));
    ASSERT_TRUE(player.isOpen());
  }
  // The universe-0 channel-1 levels the box got, in order.
  std::vector<int> SentFrames() {
    std::vector<int> sent;
    for (const auto& f : rig.device.FramesOf(0)) sent.push_back(f.levels[0]);
    return sent;
  }
};

TEST_F(RecordedPlayerTest, FirstOpeningWithoutARememberedFileSaysSo) {
  player.OpenRemembered();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"打开录制的程序失败！"}));
  EXPECT_FALSE(player.isOpen());
  EXPECT_FALSE(player.stopAtEnd());
}

TEST_F(RecordedPlayerTest, OpeningShowsTheFileAndRemembersIt) {
  struct Case {
    bool newFormat;
    int universes;
    const char* notice;
  };
  const Case cases[] = {{false, 1, "旧drd格式，不支持SD卡脱机快进退！"},
                        {true, 5, "新drd格式，支持SD卡脱机快进退！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    const auto path = rig.Chases(std::to_string(c.universes) + ".drd");
    WriteRecording(path, 48, c.universes, c.newFormat);
    Open(path);
    ASSERT_TRUE(player.isOpen());
    EXPECT_EQ(rig.port.FileRequests().back().filter, "录制的程序(*.drd)|*.drd||");
    EXPECT_EQ(player.info().path, path);
    EXPECT_EQ(player.info().totalMs, 48u * kPeriod);
    EXPECT_EQ(player.info().frameRateText, "40.0Hz");
    EXPECT_EQ(player.info().universeCount, c.universes);
    EXPECT_EQ(player.universeCount(), c.universes);
    EXPECT_EQ(player.info().formatNotice, c.notice);
    EXPECT_EQ(rig.settings.ReadString(kSetupSection, "RECFILE_PATH", ""), path.string());
  }
  // The next dialog start opens the remembered file without a word.
  rig.port.Clear();
  player.OpenRemembered();
  EXPECT_TRUE(player.isOpen());
  EXPECT_TRUE(rig.port.Messages().empty());
}

TEST_F(RecordedPlayerTest, AFailedOpenLeavesNoFileOpen) {
  OpenRecording(10);
  const auto bogus = rig.Chases("bogus.drd");
  std::ofstream(bogus) << "not a recording";
  Open(bogus);
  EXPECT_EQ(rig.port.Messages(),
            (std::vector<std::string>{"打开录制的程序失败！可能灯光文件被损坏 或被加密！或路径不对！"}));
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(rig.settings.ReadString(kSetupSection, "RECFILE_PATH", ""), rig.Chases("show.drd").string());
  player.PlayButton();
  EXPECT_EQ(rig.port.LastMessage().text, "未打开灯光程序！");
}

TEST_F(RecordedPlayerTest, PlaysEveryFrameIntoTheOutputAndToTheBox) {
  OpenRecording(6);
  rig.device.ClearRecords();
  player.SetStopAtEnd(true);
  player.PlayButton();
  EXPECT_EQ(player.PlayCaption(), "暂停");
  EXPECT_EQ(rig.timer.period(), kPeriod);
  rig.timer.Advance(kPeriod * 3);
  EXPECT_EQ(rig.Output(0)[0], 3);
  EXPECT_EQ(rig.Output(1)[200], 2);
  EXPECT_EQ(player.CurrentFrame(), 3u);
  EXPECT_EQ(player.ProgressMs(), 3u * kPeriod);
  EXPECT_EQ(player.PlayTimeMs(), 3u * kPeriod);
  rig.timer.Advance(kPeriod * 3);
  EXPECT_EQ(SentFrames(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(rig.device.FramesOf(1).size(), 6u) << "universe 1 goes to the box after every frame";
}

// Played frames leave through the output pump like every other level: blackout keeps the box dark
// and the master scales them; the output universes hold the recorded levels all the same.
TEST_F(RecordedPlayerTest, PlayedFramesGoToTheBoxThroughBlackoutAndMaster) {
  OpenRecording(6);
  rig.pump.ToggleBlackout();
  rig.device.ClearRecords();
  player.PlayButton();
  rig.timer.Advance(kPeriod * 2);
  EXPECT_EQ(SentFrames(), (std::vector<int>{0, 0})) << "blacked out";
  EXPECT_EQ(rig.device.FramesOf(1).back().levels[200], 0);
  EXPECT_EQ(rig.Output(0)[0], 2);

  rig.pump.ToggleBlackout();
  rig.show->masterLevel = 128;
  rig.pump.SetMasterEnabled(true);
  rig.device.ClearRecords();
  rig.timer.Advance(kPeriod);
  EXPECT_EQ(SentFrames(), (std::vector<int>{ScaleLevel(128, 3)}));
  EXPECT_EQ(rig.device.FramesOf(1).back().levels[200], ScaleLevel(128, 2));
  EXPECT_EQ(rig.Output(0)[0], 3) << "the output universes keep the recorded levels";
}

TEST_F(RecordedPlayerTest, AOneUniverseFileLeavesUniverseOneAsItWasButStillSendsIt) {
  OpenRecording(3, 1);
  rig.Output(1).fill(99);
  rig.device.ClearRecords();
  player.PlayButton();
  rig.timer.Advance(kPeriod * 3);
  EXPECT_EQ(SentFrames(), (std::vector<int>{1, 2, 3}));
  const auto universe1 = rig.device.FramesOf(1);
  ASSERT_EQ(universe1.size(), 3u);
  for (const auto& frame : universe1) EXPECT_EQ(frame.levels[300], 99);
}

TEST_F(RecordedPlayerTest, LoopingPlaysFrameZeroAfterTheLast) {
  OpenRecording(250, 2, false);  // past the first block, so the loop seeks back to block 0
  rig.device.ClearRecords();
  player.PlayButton();
  rig.timer.Advance(kPeriod * 253);
  const auto sent = SentFrames();
  ASSERT_EQ(sent.size(), 253u);
  EXPECT_EQ(sent[249], 250 & 0xFF);
  EXPECT_EQ(sent[250], 1);
  EXPECT_EQ(sent[252], 3);
  EXPECT_EQ(rig.Output(1)[0], 2) << "frame 2 of the second pass, references followed again";
  EXPECT_EQ(player.state(), RecordedPlayer::State::kPlaying);
}

TEST_F(RecordedPlayerTest, StopAtEndStopsTheSongChosenAtPlayAndPlayStartsOver) {
  OpenRecording(4);
  player.SetStopAtEnd(true);
  EXPECT_EQ(rig.settings.ReadString(kSetupSection, "PLAYFILEMODE", ""), "1");
  player.SetMusicNumber(5);
  player.PlayButton();
  player.SetMusicNumber(9);  // changed while playing: the end still stops song 5
  rig.timer.Advance(kPeriod * 10);
  EXPECT_FALSE(rig.timer.armed());
  EXPECT_EQ(rig.clock.runState(), RecPlayRunState::kIdle);
  player.DisplayTick();
  EXPECT_EQ(player.state(), RecordedPlayer::State::kStopped);
  EXPECT_EQ(player.PlayCaption(), "播放");
  EXPECT_EQ(rig.showList.Take(),
            (std::vector<std::string>{"start 5", "controls ", "stop 5", "controls play|box", "state 0"}));
  rig.device.ClearRecords();
  player.PlayButton();
  rig.timer.Advance(kPeriod * 2);
  EXPECT_EQ(SentFrames(), (std::vector<int>{1, 2}));
}

TEST_F(RecordedPlayerTest, PauseResumeAndStop) {
  OpenRecording(100);
  player.SetMusicNumber(3);
  player.PlayButton();
  rig.timer.Advance(kPeriod * 10);
  const int refreshes = rig.faderRefreshes;
  player.PlayButton();
  EXPECT_EQ(player.PlayCaption(), "继续播放");
  EXPECT_EQ(rig.faderRefreshes, refreshes + 1);
  rig.timer.Advance(kPeriod * 10);
  EXPECT_EQ(player.CurrentFrame(), 10u) << "nothing plays while paused";
  player.PlayButton();
  EXPECT_EQ(player.PlayCaption(), "暂停");
  rig.timer.Advance(kPeriod * 5);
  EXPECT_EQ(player.CurrentFrame(), 15u);
  player.SetMusicNumber(4);  // Stop uses the number in the box now
  player.StopButton();
  EXPECT_EQ(player.CurrentFrame(), 0u);
  EXPECT_EQ(player.PlayCaption(), "播放");
  EXPECT_EQ(player.PlayTimeMs(), 5u * kPeriod) << "since the resume";
  EXPECT_EQ(rig.showList.Take(),
            (std::vector<std::string>{"start 3", "controls ", "pause 3", "controls play|stop", "state 2",
                                      "resume 3", "controls ", "stop 4", "controls play|box", "state 0"}));
}

TEST_F(RecordedPlayerTest, StepsJumpsAndTheSliderAtTheEdges) {
  OpenRecording(10);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::uint32_t frame;  // the player's frame afterwards
    int output;           // universe 0 channel 1 afterwards
    const char* message;  // null: none
  };
  const Step steps[] = {
      {"back at frame 0 does nothing", [&] { player.StepBack(); }, 0, 0, nullptr},
      {"forward", [&] { player.StepForward(); }, 1, 2, nullptr},
      {"jump to the last frame", [&] { player.Jump("9"); }, 9, 10, nullptr},
      {"forward at the last frame does nothing", [&] { player.StepForward(); }, 9, 10, nullptr},
      {"jump to F", [&] { player.Jump("10"); }, 9, 10, "输入的帧数过大！"},
      {"jump drops the fraction", [&] { player.Jump("4.9"); }, 4, 5, nullptr},
      {"back", [&] { player.StepBack(); }, 3, 4, nullptr},
      {"slider at a time", [&] { player.SliderMoved(2 * kPeriod + 10); }, 2, 3, nullptr},
      {"slider past the end", [&] { player.SliderMoved(1'000'000); }, 9, 10, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    rig.port.Clear();
    step.act();
    EXPECT_EQ(player.CurrentFrame(), step.frame);
    EXPECT_EQ(player.ProgressMs(), step.frame * kPeriod);
    EXPECT_EQ(rig.Output(0)[0], step.output);
    EXPECT_EQ(rig.port.Messages(),
              step.message ? std::vector<std::string>{step.message} : std::vector<std::string>{});
  }
  // Playing on after a jump starts at the frame jumped to.
  player.Jump("5");
  rig.device.ClearRecords();
  player.PlayButton();
  rig.timer.Advance(kPeriod * 2);
  EXPECT_EQ(SentFrames(), (std::vector<int>{6, 7}));
  // The slider is ignored while playing.
  player.SliderMoved(0);
  EXPECT_EQ(player.CurrentFrame(), 7u);
}

TEST_F(RecordedPlayerTest, StepsNeedAFile) {
  player.StepForward();
  player.StepBack();
  player.Jump("1");
  player.SliderMoved(10);  // ignored without a word
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>(3, "未打开灯光程序！")));
}

TEST_F(RecordedPlayerTest, PlayRefusals) {
  OpenRecording(5);
  rig.modes.playState = PlayState::Paused;
  player.PlayButton();
  rig.modes.playState = PlayState::Stopped;
  ASSERT_TRUE(rig.clock.Run(RecPlayDirection::kRecording, 25));  // the recorder has the clock
  player.PlayButton();
  rig.clock.Stop();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"请先停止播放*shw程序！", "请先停止 录制程序!"}));
  EXPECT_EQ(player.state(), RecordedPlayer::State::kStopped);
  EXPECT_TRUE(rig.showList.Take().empty());
}

TEST_F(RecordedPlayerTest, ARecordingOfNoFramesOpensButHasNothingToPlay) {
  OpenRecording(0);
  EXPECT_EQ(player.info().totalMs, 0u);
  player.PlayButton();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"录制的程序没有帧，没有可播放的内容！"}));
  EXPECT_EQ(player.state(), RecordedPlayer::State::kStopped);
  EXPECT_FALSE(rig.timer.armed());
  player.StepForward();
  player.SliderMoved(0);
  EXPECT_EQ(player.CurrentFrame(), 0u);
}

TEST_F(RecordedPlayerTest, OpeningAnotherFileWhilePlayingStopsFirst) {
  OpenRecording(100);
  player.PlayButton();
  rig.timer.Advance(kPeriod * 5);
  rig.showList.Take();
  WriteRecording(rig.Chases("other.drd"), 3, 1);
  Open(rig.Chases("other.drd"));
  EXPECT_EQ(player.state(), RecordedPlayer::State::kStopped);
  EXPECT_FALSE(rig.timer.armed());
  EXPECT_EQ(rig.showList.Take(), (std::vector<std::string>{"stop 1", "controls play|box", "state 0"}));
  EXPECT_EQ(player.info().universeCount, 1);
}

TEST_F(RecordedPlayerTest, ClosingWhilePlayingSaysSoAndPlaysOn) {
  OpenRecording(100);
  EXPECT_FALSE(player.CloseRequested());
  player.PlayButton();
  EXPECT_TRUE(player.CloseRequested());
  const auto message = rig.port.LastMessage();
  EXPECT_EQ(message.text, "你还没 停止播放录制程序！");
  EXPECT_EQ(message.caption, "TAVIR");
  EXPECT_EQ(player.state(), RecordedPlayer::State::kPlaying);
  EXPECT_TRUE(rig.timer.armed());
}

TEST_F(RecordedPlayerTest, ACutRecordingIsRecoveredWhenTheOperatorAgrees) {
  const auto path = rig.Chases("cut.drd");
  WriteCutRecording(path);
  ASSERT_EQ(ProbeDrd(path).result, DrdProbeResult::kCutRecording);
  rig.port.QueueAsk(false);
  Open(path);
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(rig.port.Questions(),
            (std::vector<std::string>{
                "这个录制文件没有正常结束（录制中断了）。可以恢复到最后保存的 400 帧，要恢复吗？"}));
  EXPECT_EQ(rig.port.LastMessage().text, "打开录制的程序失败！可能灯光文件被损坏 或被加密！或路径不对！");
  EXPECT_EQ(ProbeDrd(path).result, DrdProbeResult::kCutRecording) << "No leaves the file as it was";

  rig.port.QueueAsk(true);
  Open(path);
  ASSERT_TRUE(player.isOpen());
  EXPECT_EQ(player.info().totalMs, 400u * kPeriod);
  player.Jump("399");
  EXPECT_EQ(rig.Output(0)[0], 400 & 0xFF);
  EXPECT_EQ(rig.Output(1)[0], 399 & 0xFF);
}

constexpr const char* kStillBeingWritten = "这个录制文件还在录制中，不能恢复！请先停止录制。";

// Between the recorder's checkpoints its file looks cut short; cutting it under the recorder would
// leave the recorder writing past a hole.
TEST_F(RecordedPlayerTest, TheConsolesOwnRecordingUnderWayIsNotOfferedForRecovery) {
  ASSERT_TRUE(rig.recorder.SetUniverseCount(4));
  rig.recorder.StartButton();
  for (int n = 0; n < 450; ++n) {
    // Noise on every channel fills the writer's buffer, so frames past the checkpoint reach the file.
    for (int u = 0; u < 4; ++u) {
      for (std::size_t c = 0; c < kChannelsPerUniverse; ++c)
        rig.Output(u)[c] = static_cast<std::uint8_t>(n * 7 + c * 13 + u);
    }
    rig.timer.Advance(kPeriod);
  }
  const auto path = rig.recorder.filePath();
  ASSERT_EQ(ProbeDrd(path).result, DrdProbeResult::kCutRecording);
  const auto size = std::filesystem::file_size(path);
  Open(path);
  EXPECT_FALSE(player.isOpen());
  EXPECT_TRUE(rig.port.Questions().empty());
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{kStillBeingWritten}));
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
  EXPECT_EQ(std::filesystem::file_size(path), size);

  rig.recorder.StopButton();
  rig.port.Clear();
  Open(path);
  EXPECT_TRUE(player.isOpen()) << "the finished recording opens";
  EXPECT_EQ(player.info().totalMs, 450u * kPeriod);
}

TEST_F(RecordedPlayerTest, ARecordingAnotherProgramIsWritingIsRecoveredOnlyAfterItEnds) {
  const auto path = rig.Chases("host.drd");
  RecordingProcess host(path, 450);
  ASSERT_TRUE(host.ready());
  Open(path);
  EXPECT_FALSE(player.isOpen());
  EXPECT_TRUE(rig.port.Questions().empty());
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{kStillBeingWritten}));

  host.Kill();
  rig.port.Clear();
  rig.port.QueueAsk(true);
  Open(path);
  EXPECT_EQ(rig.port.Questions().size(), 1u);
  ASSERT_TRUE(player.isOpen());
  EXPECT_EQ(player.info().totalMs, 400u * kPeriod);
}

}  // namespace
}  // namespace tavir
