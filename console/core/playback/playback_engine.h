#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/operator_port.h"
#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/playback_peers.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"
#include "console/core/show/step_times.h"

namespace tavir {

// The scene-list playback engine: crossfades from the previous scene into each scene of the playing
// list over its fade time, holds it, moves on, and loops or stops at the end. RunPlayback runs on the
// console's worker thread; the commands (Play, Pause, Stop, ...) run on the window's thread and only
// change shared state, to which the engine reacts within about a millisecond. Stop and Pause may also
// run on the worker (end of list, show list).
class PlaybackEngine {
 public:
  PlaybackEngine(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, ProgramEditor& editor,
                 OutputPump& pump, FadeClock& clock, Pacer& pacer, OperatorPort& port);
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  // Set before the worker starts.
  void SetEvents(ConsoleEvents* events) { events_ = events; }
  void SetPeers(PlaybackPeers* peers) { peers_ = peers; }

  // --- commands
  void Play();
  void Pause();
  void Stop();
  void PlayFromSelectedRow();
  // Double-click on grid row `row` (1-based) while not playing.
  void RecallRow(int row);
  void StartShowListPlayback();
  void PauseShowListPlayback();
  void ShowStepCounter();

  // --- the engine (worker thread, while playState is playing)
  void RunPlayback();

  // --- options
  void SetLoopEnabled(bool on) { loopEnabled_.store(on); }
  bool loopEnabled() const { return loopEnabled_.load(); }
  void SetFadersFollow(bool on) { fadersFollow_.store(on); }
  bool fadersFollow() const { return fadersFollow_.load(); }
  // The music number chosen in the "音乐号" list (1..20).
  void SetMusicNumber(int number) { musicNumber_.store(number); }
  void SetPauseSceneEnabled(bool on) { pauseSceneEnabled_.store(on); }
  bool pauseSceneEnabled() const { return pauseSceneEnabled_.load(); }
  void SetPauseSceneLevels(const UniverseBuffer& universe0, const UniverseBuffer& universe1);

  // --- state, for the window and for tests
  PlayState playState() const { return modes_.playState.load(); }
  std::uint32_t nextIndex() const { return nextIndex_.load(); }
  std::uint32_t prevIndex() const { return prevIndex_.load(); }
  std::uint32_t curIndex() const { return curIndex_.load(); }
  bool hasPrevious() const { return hasPrevious_.load(); }
  bool jumpPending() const { return jumpPending_.load(); }
  bool listMode() const { return listMode_.load(); }
  bool engineBusy() const { return engineBusy_.load(); }
  std::string StepCounterText() const;

 private:
  bool Is(PlayState state) const { return modes_.playState.load() == state; }
  const SceneList& PlayingList() const;
  int UniversesToPlay() const;
  // Indexes for Play and StartShowListPlayback: from the top, or on from a recall while paused.
  void PrepareIndexes(std::uint32_t stepCount);
  void ApplyCrossfade(const SceneList& list, std::uint32_t position);
  void CutTo(const SceneList& list);
  void ApplyPauseScene();
  void RefreshFaders();
  void SetControls(const PlayControls& controls);
  // Waits until the engine has left RunPlayback, at most `limitMs`.
  void WaitForEngineIdle(std::uint32_t limitMs);

  ShowData& show_;
  ConsoleModes& modes_;
  InterfaceStatus& status_;
  ProgramEditor& editor_;
  OutputPump& pump_;
  FadeClock& clock_;
  Pacer& pacer_;
  OperatorPort& port_;
  ConsoleEvents* events_ = nullptr;
  PlaybackPeers defaultPeers_;
  PlaybackPeers* peers_ = &defaultPeers_;

  std::atomic<std::uint32_t> nextIndex_{0};
  std::atomic<std::uint32_t> prevIndex_{0};
  std::atomic<std::uint32_t> curIndex_{0};
  std::atomic<bool> hasPrevious_{false};
  std::atomic<bool> jumpPending_{false};
  std::atomic<bool> loopEnabled_{true};
  std::atomic<bool> listMode_{true};
  std::atomic<bool> engineBusy_{false};
  std::atomic<bool> pauseSceneEnabled_{false};
  std::atomic<bool> fadersFollow_{true};
  std::atomic<int> musicNumber_{1};

  mutable std::mutex pauseSceneMutex_;
  std::array<UniverseBuffer, kSceneUniverses> pauseSceneLevels_{};
};

}  // namespace tavir
