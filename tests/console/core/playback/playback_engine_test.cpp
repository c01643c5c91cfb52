/*
 * Drives PlaybackEngine through EngineRig. In that rig, clock.At schedules a callback at a
 * simulated millisecond, RunWorker runs the worker for a span of simulated time, and the fake
 * device records every frame per universe with its timestamp. The scenes given to Load read, as
 * these tests use them, as hold and fade in hundredths, universe 0 levels, and an optional level
 * for channel 0 of universe 1. Fade frames are counted by position: the first frame of a fade from
 * nothing is position 1. The tests cover cuts, loops, crossfades, pause and pause scenes, recall,
 * play-from-row, control messages, peers, show lists, step counters and fader refreshes.
 */
#include "console/core/playback/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/core/control/control_message.h"
#include "console/core/output/scale_level.h"
#include "tests/console/core/support/engine_rig.h"

namespace tavir {
namespace {

using testing::EngineRig;
using testing::FakeDmxDevice;
using testing::TestScene;

// Channel `channel` of universe 0 in every frame sent.
std::vector<int> Channel(const std::vector<FakeDmxDevice::Frame>& frames, int channel) {
  std::vector<int> out;
  for (const auto& f : frames) out.push_back(f.levels[channel]);
  return out;
}

// The first frame of universe 0 whose channel reads `level`, or nullptr.
const FakeDmxDevice::Frame* FirstWith(const std::vector<FakeDmxDevice::Frame>& frames, int channel, int level) {
  for (const auto& f : frames)
    if (f.levels[channel] == level) return &f;
  return nullptr;
}

// Searches from `from` on. It returns frames.size() when no frame matches, so the index checks
// that follow fail instead of reading past the end.
std::size_t IndexOf(const std::vector<FakeDmxDevice::Frame>& frames, int channel, int level, std::size_t from = 0) {
  for (std::size_t i = from; i < frames.size(); ++i)
    if (frames[i].levels[channel] == level) return i;
  return frames.size();
}

// Three cuts (zero fades) one second apart produce one frame each, within 3 ms of 1000 ms.
// Stopping at the end leaves the cursor on the first scene with no previous scene, and only Play
// and Edit usable.
TEST(PlaybackEngine, CutListWithoutLoopShowsEachSceneOneHoldApartAndStopsOnTheLast) {
  EngineRig rig;
  rig.Load({{100, 0, {10}}, {100, 0, {20}}, {100, 0, {30}}});
  rig.engine.Play();
  rig.RunWorker(6000);

  const auto frames = rig.device.FramesOf(0);
  ASSERT_EQ(Channel(frames, 0), (std::vector<int>{10, 20, 30})) << "one frame per cut, in order";
  EXPECT_NEAR(static_cast<double>(frames[1].time - frames[0].time), 1000, 3);
  EXPECT_NEAR(static_cast<double>(frames[2].time - frames[1].time), 1000, 3);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  EXPECT_EQ(rig.Output(0, 0), 30) << "the last scene stays on the output";
  EXPECT_EQ(rig.engine.nextIndex(), 0u);
  EXPECT_FALSE(rig.engine.hasPrevious());
  ASSERT_FALSE(rig.events.controls.empty());
  EXPECT_EQ(rig.events.controls.back(), (PlayControls{.play = true, .pause = false, .stop = false, .edit = true}));
}

// Scene 1's channel 1 fades in over one second while scene 3 has it at 0, so the loop back to
// scene 1 raises it. Channel 0 goes from 30 down to 10. The callback at 5500 ms records the state
// and stops the looping list.
TEST(PlaybackEngine, LoopCrossfadesFromTheLastSceneIntoTheFirst) {
  EngineRig rig;
  rig.engine.SetLoopEnabled(true);
  // Channel 1 falls from scene 3 into scene 1, channel 2 rises.
  rig.Load({{100, 100, {10, 200}}, {100, 0, {20, 0}}, {100, 0, {30, 0}}});
  PlayState at5500 = PlayState::Stopped;
  rig.clock.At(5500, [&] {
    at5500 = rig.engine.playState();
    rig.engine.Stop();
  });
  rig.engine.Play();
  rig.RunWorker(5600);
  EXPECT_EQ(at5500, PlayState::Playing) << "a looping list goes on";

  const auto frames = rig.device.FramesOf(0);
  // First pass: scene 1 fades up from nothing.
  ASSERT_GT(frames.size(), 255u);
  // Frame 127 is fade position 128 because the first frame is position 1.
  EXPECT_EQ(frames[127].levels[0], ScaleLevel(10, 128));
  EXPECT_EQ(frames[254].levels[0], 10);
  // Second pass: frame k after the cut to scene 3 is fade position k.
  const std::size_t i3 = IndexOf(frames, 0, 30);
  ASSERT_LT(i3 + 255, frames.size());
  // Position 128 after the cut to scene 3: the falling channel reads the larger of its target 10
  // and 30 scaled by 255 − 128 = 127, while the rising channel reads 200 scaled by 128.
  EXPECT_EQ(frames[i3 + 128].levels[0], std::max<int>(10, ScaleLevel(30, 127)));
  EXPECT_EQ(frames[i3 + 128].levels[1], ScaleLevel(200, 128));
  EXPECT_EQ(frames[i3 + 255].levels[0], 10);
  EXPECT_EQ(frames[i3 + 255].levels[1], 200);
}

TEST(PlaybackEngine, FadeUpFromAStoppedConsoleRisesByTheProgressOverAboutOneSecond) {
  EngineRig rig;
  rig.Load({{100, 100, {200, 255, 0}, 90}});
  rig.engine.Play();
  rig.RunWorker(3000);

  const auto frames = rig.device.FramesOf(0);
  // A one-second fade from a stopped console gives exactly 255 frames, frame k being position k +
  // 1. At 4 ms a position, the first and last frames are 254 × 4 = 1016 ms apart.
  ASSERT_EQ(frames.size(), 255u) << "one frame per fade position";
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(frames[k].levels[0], ScaleLevel(200, static_cast<std::uint8_t>(k + 1))) << k;
    ASSERT_EQ(frames[k].levels[1], ScaleLevel(255, static_cast<std::uint8_t>(k + 1))) << k;
  }
  EXPECT_EQ(frames.back().time - frames.front().time, 254u * 4);
  EXPECT_EQ(rig.device.FramesOf(1).back().levels[0], 90);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
}

// A 0.1 s cut to scene 1 gives one frame, then a one-second crossfade gives 255 more. Frame 128 is
// therefore position 128: 255 falls to ScaleLevel(255, 127) = 127, 0 rises to 128, and a channel
// equal in both scenes stays 40.
TEST(PlaybackEngine, CrossfadeAtProgress128) {
  EngineRig rig;
  rig.Load({{10, 0, {255, 0, 40}}, {100, 100, {0, 255, 40}}});
  rig.engine.Play();
  rig.RunWorker(3000);
  const auto frames = rig.device.FramesOf(0);
  ASSERT_EQ(frames.size(), 1u + 255u);
  const auto& at128 = frames[128];
  EXPECT_EQ(at128.levels[0], 127) << "255 -> 0 at position 128";
  EXPECT_EQ(at128.levels[1], 128) << "0 -> 255 at position 128";
  EXPECT_EQ(at128.levels[2], 40) << "an unchanged channel stays put";
}

TEST(PlaybackEngine, PauseInAFourSecondFadeResumesAtTheSameLevelWithTheRemainingTicks) {
  EngineRig rig;
  rig.Load({{100, 400, {255}}});
  // The fade runs 16 ms a position, so by 2008 ms it has sent 2008 / 16 = 125 frames; that count
  // is e below.
  rig.clock.At(2008, [&] { rig.engine.Pause(); });  // between two 16 ms ticks
  rig.clock.At(5000, [&] { rig.engine.Play(); });
  rig.engine.Play();
  rig.RunWorker(12000);

  const auto frames = rig.device.FramesOf(0);
  std::vector<FakeDmxDevice::Frame> before, after;
  for (const auto& f : frames) (f.time <= 2008 ? before : after).push_back(f);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  const std::size_t e = before.size();  // fade position when paused
  EXPECT_EQ(e, 2008u / 16);
  EXPECT_GE(after.front().time, 5000u) << "nothing is sent while paused";
  EXPECT_EQ(after.front().levels[0], before.back().levels[0]) << "resumes at the same level";
  // After the resumed frame that repeats the held level, the fade goes on at position e + 1. That
  // makes 1 + 255 − 125 = 131 frames after the pause, the last about (255 − 125) × 16 = 2080 ms
  // after 5000.
  EXPECT_EQ(after[1].levels[0], ScaleLevel(255, static_cast<std::uint8_t>(e + 1)));
  EXPECT_EQ(after.size(), 1 + 255u - e) << "the remaining ticks";
  EXPECT_NEAR(static_cast<double>(after.back().time - 5000), (255.0 - static_cast<double>(e)) * 16, 2);
  EXPECT_EQ(after.back().levels[0], 255);
}

// The pause at 1500 ms falls in scene 2's hold. While paused, the pause-scene levels are on both
// output universes and sent to the box. Play at 3000 ms moves on to scene 3 within 5 ms instead of
// finishing the hold.
TEST(PlaybackEngine, PauseSceneIsOnTheOutputWhilePausedAndPlayResumesTheProgramme) {
  EngineRig rig;
  UniverseBuffer pause0{}, pause1{};
  pause0.fill(99);
  pause1.fill(98);
  rig.engine.SetPauseSceneLevels(pause0, pause1);
  rig.engine.SetPauseSceneEnabled(true);
  rig.Load({{100, 0, {10}}, {100, 0, {20}}, {100, 0, {30}}});
  rig.clock.At(1500, [&] { rig.engine.Pause(); });
  rig.clock.At(3000, [&] { rig.engine.Play(); });
  rig.engine.Play();
  rig.RunWorker(2500);
  EXPECT_EQ(rig.engine.playState(), PlayState::Paused);
  EXPECT_EQ(rig.Output(0, 0), 99);
  EXPECT_EQ(rig.Output(1, 0), 98);
  EXPECT_EQ(rig.device.FramesOf(0).back().levels[0], 99) << "the pause scene was sent";

  rig.RunWorker(8000);
  const auto frames = rig.device.FramesOf(0);
  const auto* third = FirstWith(frames, 0, 30);
  ASSERT_NE(third, nullptr);
  EXPECT_LE(third->time, 3005u) << "a pause in a hold goes on with the next scene";
  EXPECT_EQ(Channel(frames, 0).back(), 30);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
}

// Pausing at 500 ms in a one-second fade puts the pause scene's 7 on the output. From Play at 1500
// ms the fade resumes above 7 and ends on the scene's 200.
TEST(PlaybackEngine, PauseSceneDuringAFadeThenTheFadeGoesOn) {
  EngineRig rig;
  UniverseBuffer pause{};
  pause.fill(7);
  rig.engine.SetPauseSceneLevels(pause, pause);
  rig.engine.SetPauseSceneEnabled(true);
  rig.Load({{100, 100, {200}}});
  int whilePaused = -1;
  rig.clock.At(500, [&] { rig.engine.Pause(); });
  rig.clock.At(1000, [&] { whilePaused = rig.Output(0, 0); });
  rig.clock.At(1500, [&] { rig.engine.Play(); });
  rig.engine.Play();
  rig.RunWorker(4000);
  EXPECT_EQ(whilePaused, 7);
  const auto frames = rig.device.FramesOf(0);
  std::size_t resumed = 0;
  while (resumed < frames.size() && frames[resumed].time < 1500) ++resumed;
  ASSERT_LT(resumed, frames.size());
  EXPECT_GT(frames[resumed].levels[0], 7) << "the fade resumes over the pause scene";
  EXPECT_EQ(frames.back().levels[0], 200);
}

// Six scenes, each with a one-second fade and a one-second hold, so the pause at 1500 ms falls in
// scene 1's hold. The frame record is cleared so that only frames after the recall are checked.
TEST(PlaybackEngine, RecallRowFourOfSixWhilePausedThenPlayCrossfadesIntoFiveAndSix) {
  EngineRig rig;
  rig.Load({{100, 100, {10}}, {100, 100, {20}}, {100, 100, {30}}, {100, 100, {40}}, {100, 100, {50}}, {100, 100, {60}}});
  rig.clock.At(1500, [&] { rig.engine.Pause(); });  // in scene 1's hold
  rig.engine.Play();
  rig.RunWorker(2000);
  ASSERT_EQ(rig.engine.playState(), PlayState::Paused);
  rig.device.ClearRecords();

  rig.engine.RecallRow(4);
  EXPECT_EQ(rig.Output(0, 0), 40);
  EXPECT_EQ(rig.events.stepCounter, "4 /6");
  rig.engine.Play();
  rig.RunWorker(12000);

  const auto values = Channel(rig.device.FramesOf(0), 0);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 40) << "the recall jumps to scene 4";
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "4 -> 5 -> 6, never back";
  // The first frame after the recalled 40 is position 1 of the crossfade into scene 5, so it stays
  // at the larger of 40 and 50 scaled by 1.
  EXPECT_EQ(values[1], std::max<int>(40, ScaleLevel(50, 1))) << "crossfade from scene 4 into 5";
  EXPECT_NE(std::find(values.begin(), values.end(), 50), values.end());
  EXPECT_EQ(values.back(), 60);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
}

// While stopped, recalling row 2 puts 20 on the output and leaves the cursor on index 1. Row 4 is
// past the three scenes and changes nothing. Play still starts from scene 1, so the frames read
// the recalled 20, then 10, 20, 30.
TEST(PlaybackEngine, RecallWhileStoppedShowsTheSceneAndPlayStartsFromTheTop) {
  EngineRig rig;
  rig.Load({{100, 0, {10}}, {100, 0, {20}}, {100, 0, {30}}});
  rig.engine.RecallRow(2);
  EXPECT_EQ(rig.Output(0, 0), 20);
  EXPECT_EQ(rig.engine.nextIndex(), 1u);
  EXPECT_EQ(rig.events.stepCounter, "2 /3");
  rig.engine.RecallRow(4);  // not a scene row
  EXPECT_EQ(rig.Output(0, 0), 20);
  rig.engine.Play();
  rig.RunWorker(5000);
  EXPECT_EQ(Channel(rig.device.FramesOf(0), 0), (std::vector<int>{20, 10, 20, 30}));
}

// Five scenes with half-second fades and holds. After selecting row 2, the first frame is position
// 1 of the crossfade from scene 2 into 3. Playback then rises through 30, 40 and 50 and stops on
// 50.
TEST(PlaybackEngine, PlayFromRowTwoOfFivePlaysThreeFourFiveOnce) {
  EngineRig rig;
  rig.Load({{50, 50, {10}}, {50, 50, {20}}, {50, 50, {30}}, {50, 50, {40}}, {50, 50, {50}}});
  rig.editor.SelectWholeRow(2);
  rig.engine.PlayFromSelectedRow();
  EXPECT_EQ(rig.engine.playState(), PlayState::Playing);
  rig.RunWorker(8000);

  const auto values = Channel(rig.device.FramesOf(0), 0);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), std::max<int>(20, ScaleLevel(30, 1))) << "starts from scene 2";
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  for (int plateau : {30, 40, 50}) EXPECT_EQ(std::count(values.begin(), values.end(), plateau) > 0, true) << plateau;
  EXPECT_EQ(values.back(), 50);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
}

// PlayFromSelectedRow is refused on row 3, which is past the two scenes, and in input mode. Pause
// called while stopped leaves the engine Paused, and from there PlayFromSelectedRow keeps it
// Paused.
TEST(PlaybackEngine, PlayFromSelectedRowIsRefusedWhilePausedInInputModeAndOnTheEmptyRow) {
  EngineRig rig;
  rig.Load({{50, 0, {10}}, {50, 0, {20}}});
  rig.editor.SelectWholeRow(3);  // the empty row
  rig.engine.PlayFromSelectedRow();
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  rig.editor.SelectWholeRow(1);
  rig.modes.inputMode = true;
  rig.engine.PlayFromSelectedRow();
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  rig.modes.inputMode = false;
  rig.engine.Pause();
  rig.engine.PlayFromSelectedRow();
  EXPECT_EQ(rig.engine.playState(), PlayState::Paused);
}

TEST(PlaybackEngine, ControlMessagesRunStopPlayAndPause) {
  struct Case {
    std::uint32_t wParam;
    std::int64_t lParam;
    bool handled;
    PlayState after;
  };
  // The cases run in order on one rig, and each expected state follows from the one before. With
  // wParam 0x7B, lParam 1 plays, 2 pauses and 0 stops. Any other wParam or lParam is not handled
  // and leaves the state as it was.
  const Case cases[] = {{0x7B, 1, true, PlayState::Playing}, {0x7C, 0, false, PlayState::Playing},
                        {0x7B, 3, false, PlayState::Playing}, {0x7B, 2, true, PlayState::Paused},
                        {0x7B, 1, true, PlayState::Playing}, {0x7B, 0, true, PlayState::Stopped}};
  EngineRig rig;
  rig.Load({{100, 0, {10}}});
  rig.show->playingList = &rig.show->showListSlot(3);
  for (const Case& c : cases) {
    EXPECT_EQ(HandleControlMessage(rig.engine, c.wParam, c.lParam), c.handled) << c.wParam << "/" << c.lParam;
    EXPECT_EQ(rig.engine.playState(), c.after) << c.wParam << "/" << c.lParam;
  }
  // A handled play points the playing list at the edited list and enters list mode, even though
  // slot 3 was playing before.
  EXPECT_EQ(rig.show->playingList.load(), &rig.show->editedList()) << "play as the button does";
  EXPECT_TRUE(rig.engine.listMode());
  EXPECT_EQ(ParseControlWord("PLAY"), ControlCommand::Play);
  EXPECT_EQ(ParseControlWord("pause"), ControlCommand::Pause);
  EXPECT_EQ(ParseControlWord("Stop"), ControlCommand::Stop);
  // The control words match regardless of case, and an unknown word gives an empty result.
  EXPECT_FALSE(ParseControlWord("rewind").has_value());
}

// With one universe, universe 1's preset 77 is never overwritten. Every recorded universe-1 frame
// reads 77, up to channel 511 of the output, despite the scenes' universe-1 levels of 200 and 5.
TEST(PlaybackEngine, WithOneUniverseTheSecondOutputUniverseKeepsItsLevels) {
  EngineRig rig;
  rig.show->universeCount = 1;
  rig.show->outputUniverses()[1].fill(77);
  rig.Load({{10, 100, {200}, 200}, {10, 0, {100}, 5}});
  rig.engine.Play();
  rig.RunWorker(3000);
  EXPECT_EQ(rig.Output(0, 0), 100);
  for (const auto& f : rig.device.FramesOf(1)) ASSERT_EQ(f.levels[0], 77);
  EXPECT_EQ(rig.Output(1, 511), 77);
}

// Records each peer callback. EndOfProgram counts the end before running onEnd, so the handler
// sees a count that includes the current end.
class RecordingPeers : public PlaybackPeers {
 public:
  bool RecordedPlayerRunning() override { return playerRunning; }
  void ConsolePlayStarted(int music) override { started.push_back(music); }
  void PlaybackStopped(int) override { ++stops; }
  void EndOfProgram() override {
    ++ends;
    if (onEnd) onEnd();
  }
  bool playerRunning = false;
  std::vector<int> started;
  int stops = 0;
  int ends = 0;
  std::function<void()> onEnd;
};

TEST(PlaybackEngine, PlayIsRefusedByTheRecordedPlayerInputModeAndAnEmptyList) {
  EngineRig rig;
  RecordingPeers peers;
  rig.engine.SetPeers(&peers);
  rig.engine.Play();  // empty list
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  rig.Load({{100, 0, {10}}});
  rig.modes.inputMode = true;
  rig.engine.Play();
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  rig.modes.inputMode = false;
  peers.playerRunning = true;
  rig.engine.Play();
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  // When the recorded player is running, Play is refused with this message and an empty caption.
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"请先停止 播放*.drd录制的程序！"}));
  EXPECT_TRUE(rig.port.LastMessage().caption.empty());
  peers.playerRunning = false;
  rig.engine.SetMusicNumber(7);
  rig.modes.gridEditMode = true;
  rig.modes.fadersEditScene = true;
  rig.engine.Play();
  EXPECT_EQ(rig.engine.playState(), PlayState::Playing);
  // A successful Play reports music number 7 to the peers and leaves both grid-editing modes. Stop
  // then reports one playback stop.
  EXPECT_EQ(peers.started, (std::vector<int>{7}));
  EXPECT_FALSE(rig.modes.gridEditMode.load());
  EXPECT_FALSE(rig.modes.fadersEditScene.load());
  rig.engine.Stop();
  EXPECT_EQ(peers.stops, 1);
}

TEST(PlaybackEngine, PlayCommitsPendingGridEditsFirst) {
  EngineRig rig;
  rig.Load({{100, 0, {10}}});
  rig.modes.gridEditMode = true;
  // The typed cell is committed when Play starts, so 123 is on the output within the first 50 ms.
  rig.editor.SetChannelCellText(1, 4, "123");  // channel 1 of scene 1, typed in the grid
  rig.engine.Play();
  rig.RunWorker(50);
  EXPECT_EQ(rig.Output(0, 0), 123);
}

TEST(PlaybackEngine, ShowListPlaybackCallsTheEndOfProgramHandlerWhichMaySwitchSlots) {
  EngineRig rig;
  RecordingPeers peers;
  rig.engine.SetPeers(&peers);
  SceneList& a = rig.show->showListSlot(0);
  SceneList& b = rig.show->showListSlot(1);
  a.stepCount = 1;
  a.steps[0].holdTime = 50;
  a.steps[0].levels[0][0] = 11;
  b.stepCount = 1;
  b.steps[0].holdTime = 50;
  b.steps[0].levels[0][0] = 22;
  // The first end switches the playing list to slot 1 and the second stops. The frames therefore
  // show slot 0's 11, then slot 1's 22.
  peers.onEnd = [&] {
    if (peers.ends == 1) {
      rig.show->playingList = &b;
    } else {
      rig.engine.Stop();
    }
  };
  rig.show->playingList = &a;
  rig.engine.StartShowListPlayback();
  // Show-list playback leaves list mode and disables the transport until stopped.
  EXPECT_FALSE(rig.engine.listMode());
  EXPECT_FALSE(rig.events.transportEnabled.load());
  rig.RunWorker(3000);
  EXPECT_EQ(Channel(rig.device.FramesOf(0), 0), (std::vector<int>{11, 22}));
  EXPECT_EQ(peers.ends, 2);
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  ASSERT_FALSE(rig.events.controls.empty());
  EXPECT_EQ(rig.events.controls.back(), (PlayControls{.play = true, .pause = false, .stop = false, .edit = true}))
      << "the stopped controls give the transport back";
}

TEST(PlaybackEngine, StopFromAnyStateLeavesOnlyPlayUsable) {
  const PlayControls stopped{.play = true, .pause = false, .stop = false, .edit = true};
  for (const char* from : {"playing", "paused", "stopped", "show list"}) {
    EngineRig rig;
    rig.Load({{100, 0, {10}}});
    const std::string state = from;
    if (state == "playing" || state == "paused") rig.engine.Play();
    if (state == "paused") rig.engine.Pause();
    if (state == "show list") {
      rig.show->playingList = &rig.show->editedList();
      rig.engine.StartShowListPlayback();
    }
    // Clearing first means only the controls published by Stop itself are checked.
    rig.events.controls.clear();
    rig.engine.Stop();
    ASSERT_FALSE(rig.events.controls.empty()) << from;
    EXPECT_EQ(rig.events.controls.back(), stopped) << from;
  }
}

TEST(PlaybackEngine, RefreshingTheTimePointsShowsTheStepCounter) {
  EngineRig rig;
  rig.Load({{100, 0, {10}}, {100, 0, {20}}, {100, 0, {30}}});
  EXPECT_EQ(rig.events.stepCounter, "1 /3") << "a loaded program";
  // Inserting a scene raises the total in the counter. Two deletes after selecting row 1 bring it
  // from 4 to 2.
  rig.editor.InsertScene();
  EXPECT_EQ(rig.events.stepCounter, "1 /4") << "an inserted scene";
  rig.editor.SelectWholeRow(1);
  rig.editor.DeleteScene();
  rig.editor.DeleteScene();
  EXPECT_EQ(rig.events.stepCounter, "1 /2") << "deleted scenes";
}

TEST(PlaybackEngine, StepCounterFollowsTheEngine) {
  EngineRig rig;
  rig.Load({{100, 0, {10}}, {100, 0, {20}}});
  std::vector<std::string> seen;
  // At 500 ms the engine is in scene 1's one-second hold, and at 1500 ms in scene 2's.
  rig.clock.At(500, [&] { seen.push_back(rig.events.stepCounter); });
  rig.clock.At(1500, [&] { seen.push_back(rig.events.stepCounter); });
  rig.engine.Play();
  rig.RunWorker(3000);
  EXPECT_EQ(seen, (std::vector<std::string>{"1 /2", "2 /2"}));
}

TEST(PlaybackEngine, FadersFollowPlaybackOnlyWhenAskedAndVisible) {
  struct Case {
    bool follow;
    bool minimised;
    bool refreshed;
  };
  // The faders refresh during playback only when following is on and the window is not minimised.
  // Once playback stops they are refreshed in every case.
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
    EngineRig rig;
    rig.engine.SetFadersFollow(c.follow);
    rig.status.windowMinimised = c.minimised;
    rig.Load({{100, 10, {10}}, {100, 0, {20}}});
    int whilePlaying = -1;
    rig.clock.At(500, [&] { whilePlaying = rig.events.faderRefreshes.load(); });
    rig.engine.Play();
    rig.RunWorker(5000);
    EXPECT_EQ(whilePlaying > 0, c.refreshed) << c.follow << c.minimised;
    EXPECT_GT(rig.events.faderRefreshes.load(), 0) << "once stopped the faders show the output again";
  }
}

}  // namespace
}  // namespace tavir
