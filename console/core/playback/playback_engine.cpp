#include "console/core/playback/playback_engine.h"

#include <algorithm>
#include <cstdio>

#include "console/core/output/scale_level.h"

namespace tavir {
namespace {

constexpr const char* kStopRecordedPlayerFirst = "请先停止 播放*.drd录制的程序！";
// A recall on a paused engine waits this long at most for the engine to leave its loop.
constexpr std::uint32_t kRecallWaitLimitMs = 500;
// Ticks and commands wake the engine; this bound only covers a wake-up that never comes.
constexpr std::uint32_t kEngineWaitMs = 20;

struct BusyScope {
  explicit BusyScope(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~BusyScope() { flag_.store(false); }
  std::atomic<bool>& flag_;
};

constexpr PlayControls kStoppedControls{.play = true, .pause = false, .stop = false, .edit = true};
constexpr PlayControls kPlayingControls{.play = false, .pause = true, .stop = true, .edit = false};
constexpr PlayControls kPausedControls{.play = true, .pause = false, .stop = true, .edit = false};

}  // namespace

PlaybackEngine::PlaybackEngine(ShowData& show, ConsoleModes& modes, InterfaceStatus& status,
                               ProgramEditor& editor, OutputPump& pump, FadeClock& clock, Pacer& pacer,
                               OperatorPort& port)
    : show_(show),
      modes_(modes),
      status_(status),
      editor_(editor),
      pump_(pump),
      clock_(clock),
      pacer_(pacer),
      port_(port) {
  // The counter's total is the program's step count, which changes with every edit of the rows.
  editor_.SetTimePointsHook([this] { ShowStepCounter(); });
}

int PlaybackEngine::UniversesToPlay() const {
  return std::clamp(show_.universeCount.load(), 1, static_cast<int>(kSceneUniverses));
}

const SceneList& PlaybackEngine::PlayingList() const {
  const SceneList* list = show_.playingList.load();
  return list ? *list : show_.editedList();
}

void PlaybackEngine::SetPauseSceneLevels(const UniverseBuffer& universe0, const UniverseBuffer& universe1) {
  std::lock_guard lock(pauseSceneMutex_);
  pauseSceneLevels_[0] = universe0;
  pauseSceneLevels_[1] = universe1;
}

std::string PlaybackEngine::StepCounterText() const {
  char text[32];
  std::snprintf(text, sizeof text, "%u /%u", nextIndex_.load() + 1, static_cast<unsigned>(PlayingList().stepCount));
  return text;
}

void PlaybackEngine::ShowStepCounter() {
  if (events_) events_->StepCounterChanged(StepCounterText());
}

void PlaybackEngine::RefreshFaders() {
  if (!events_) return;
  // The faders follow playback only when asked to and when someone can see them.
  if (!Is(PlayState::Playing) || (fadersFollow_.load() && !status_.windowMinimised.load())) events_->RefreshFaders();
}

void PlaybackEngine::SetControls(const PlayControls& controls) {
  if (events_) events_->PlayControlsChanged(controls);
}

// --- the engine

void PlaybackEngine::ApplyCrossfade(const SceneList& list, std::uint32_t position) {
  const auto p = static_cast<std::uint8_t>(std::min<std::uint32_t>(position, 255));
  const SceneStep& from = list.steps[prevIndex_.load()];
  const SceneStep& to = list.steps[curIndex_.load()];
  const bool fromScene = hasPrevious_.load();
  const int universes = UniversesToPlay();
  std::lock_guard lock(show_.outputMutex);
  for (int u = 0; u < universes; ++u) {
    UniverseBuffer& out = show_.outputUniverses()[u];
    const UniverseBuffer& a = from.levels[u];
    const UniverseBuffer& b = to.levels[u];
    for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
      if (!fromScene) {
        out[c] = ScaleLevel(b[c], p);
      } else if (a[c] < b[c]) {
        out[c] = std::max(a[c], ScaleLevel(b[c], p));
      } else if (a[c] > b[c]) {
        out[c] = std::max(b[c], ScaleLevel(a[c], static_cast<std::uint8_t>(255 - p)));
      } else {
        out[c] = b[c];
      }
    }
  }
}

void PlaybackEngine::CutTo(const SceneList& list) {
  const SceneStep& to = list.steps[curIndex_.load()];
  const int universes = UniversesToPlay();
  std::lock_guard lock(show_.outputMutex);
  for (int u = 0; u < universes; ++u) show_.outputUniverses()[u] = to.levels[u];
}

void PlaybackEngine::ApplyPauseScene() {
  const int universes = UniversesToPlay();
  std::scoped_lock lock(pauseSceneMutex_, show_.outputMutex);
  for (int u = 0; u < universes; ++u) show_.outputUniverses()[u] = pauseSceneLevels_[u];
}

void PlaybackEngine::RunPlayback() {
  BusyScope busy(engineBusy_);
  if (PlayingList().stepCount == 0) return;
  while (Is(PlayState::Playing)) {
    // The show list may switch the playing list at the end of a program.
    const SceneList& list = PlayingList();
    const std::uint32_t stepCount = list.stepCount;
    if (stepCount == 0) break;
    ShowStepCounter();

    if (jumpPending_.exchange(false)) {
      // A recall or play-from-row chose the crossfade; keep it.
    } else if (const std::uint32_t n = nextIndex_.load(); n > 0) {
      curIndex_.store(n);
      prevIndex_.store(n - 1);
    } else if (hasPrevious_.load()) {
      curIndex_.store(0);  // the loop wraps from the last scene to the first
      prevIndex_.store(stepCount - 1);
    } else {
      curIndex_.store(0);
      prevIndex_.store(0);
    }
    // The list may have shrunk since the indexes were set (another show-list slot, an edit while paused).
    if (curIndex_.load() >= stepCount) curIndex_.store(0);
    if (prevIndex_.load() >= stepCount) prevIndex_.store(0);

    const SceneStep& step = list.steps[curIndex_.load()];
    const std::uint16_t fadeTime = LoadFadeTime(step);
    if (fadeTime > 0) {
      clock_.StartFade(fadeTime, 0);
      for (;;) {
        const std::uint32_t p = clock_.progress();
        if (p != clock_.lastApplied) {
          clock_.lastApplied = p;
          ApplyCrossfade(list, p);
          pump_.SendOutput();
          RefreshFaders();
        } else {
          pacer_.Wait(kEngineWaitMs);
        }
        if (clock_.lastApplied > 254 || Is(PlayState::Stopped)) break;
        if (Is(PlayState::Paused)) {
          if (pauseSceneEnabled_.load()) {
            ApplyPauseScene();
            pump_.SendOutput();
          }
          RefreshFaders();
          const std::uint32_t e = clock_.progress();
          while (clock_.progress() != FadeClock::kFullPosition && Is(PlayState::Paused)) pacer_.Wait(kEngineWaitMs);
          if (!Is(PlayState::Playing)) break;
          clock_.StartFade(fadeTime, e);  // resume where the fade stood
        }
      }
      if (Is(PlayState::Stopped)) {
        nextIndex_.store(0);
        hasPrevious_.store(false);
        break;
      }
      // Still paused: a recall ended the fade and sets the indexes itself, so neither hold nor
      // advance (which could stop playback at the end of the list).
      if (!Is(PlayState::Playing)) break;
    } else {
      CutTo(list);
      pump_.SendOutput();
      RefreshFaders();
    }

    clock_.StartHold(LoadHoldTime(step));
    hasPrevious_.store(true);

    if (const std::uint32_t n = nextIndex_.load(); n < stepCount) {
      if (n + 1 >= stepCount) {
        nextIndex_.store(0);
        if (listMode_.load()) {
          if (!loopEnabled_.load()) Stop();
        } else {
          peers_->EndOfProgram();
        }
      } else {
        nextIndex_.store(n + 1);
      }
    } else {
      nextIndex_.store(0);
    }
    if (Is(PlayState::Stopped)) {
      nextIndex_.store(0);
      hasPrevious_.store(false);
      break;
    }

    // A step of neither fade nor hold still takes a millisecond, so a loop of such steps cannot
    // spin the worker.
    if (fadeTime == 0 && LoadHoldTime(step) == 0) pacer_.Wait(1);
    while (!clock_.holdDone() && Is(PlayState::Playing)) pacer_.Wait(kEngineWaitMs);
    if (Is(PlayState::Paused) && pauseSceneEnabled_.load()) {
      ApplyPauseScene();
      pump_.SendOutput();
    }
  }
  if (Is(PlayState::Paused) && pauseSceneEnabled_.load()) {
    ApplyPauseScene();
    pump_.SendOutput();
  }
  RefreshFaders();
}

// --- commands

void PlaybackEngine::PrepareIndexes(std::uint32_t stepCount) {
  if (!Is(PlayState::Paused)) {
    nextIndex_.store(0);
    prevIndex_.store(0);
    curIndex_.store(0);
    hasPrevious_.store(false);
  } else if (jumpPending_.load()) {
    const std::uint32_t n = nextIndex_.load() + 1;
    nextIndex_.store(n >= stepCount ? 0 : n);
  }
}

void PlaybackEngine::Play() {
  if (modes_.gridEditMode.exchange(false)) {
    editor_.RequestCommit();
    if (events_) events_->GridEditModeChanged(false);
  }
  if (peers_->RecordedPlayerRunning()) {
    port_.Message(kStopRecordedPlayerFirst, "");
    return;
  }
  if (modes_.inputMode.load()) return;
  // Playing already: a second Play would restart the indexes under the running engine.
  if (Is(PlayState::Playing)) return;
  show_.playingList.store(&show_.editedList());
  // The commit belongs to the grid's thread, which is this one: run it rather than wait for it.
  editor_.PerformPendingCommit();
  const std::uint32_t stepCount = show_.editedList().stepCount;
  if (stepCount == 0) return;
  peers_->ConsolePlayStarted(musicNumber_.load());
  PrepareIndexes(stepCount);
  clock_.Kill();
  listMode_.store(true);
  modes_.playState.store(PlayState::Playing);
  pacer_.Wake();
  if (modes_.fadersEditScene.exchange(false) && events_) events_->FadersEditSceneChanged(false);
  SetControls(kPlayingControls);
}

void PlaybackEngine::Pause() {
  if (Is(PlayState::Playing)) {
    clock_.Kill();
    SetControls(kPausedControls);
    peers_->ConsolePlayPaused(musicNumber_.load());
  }
  modes_.playState.store(PlayState::Paused);
  pacer_.Wake();
}

void PlaybackEngine::Stop() {
  clock_.Kill();
  modes_.playState.store(PlayState::Stopped);
  jumpPending_.store(false);
  pacer_.Wake();
  // The stopped controls also end the show list's hold on the transport buttons.
  SetControls(kStoppedControls);
  peers_->PlaybackStopped(musicNumber_.load());
}

void PlaybackEngine::PlayFromSelectedRow() {
  if (!Is(PlayState::Stopped) || modes_.inputMode.load()) return;
  if (modes_.gridEditMode.exchange(false) && events_) events_->GridEditModeChanged(false);
  show_.playingList.store(&show_.editedList());
  editor_.PerformPendingCommit();
  const std::uint32_t c = show_.editedList().stepCount;
  const int row = editor_.SelectedRow();
  // Only a scene row has a scene to start from (the empty row stands after the last one).
  if (c == 0 || row < 1 || static_cast<std::uint32_t>(row) > c) return;
  peers_->ConsolePlayStarted(musicNumber_.load());
  const std::uint32_t s = static_cast<std::uint32_t>(row) - 1;
  const std::uint32_t next = s + 1 == c ? 0 : s + 1;
  prevIndex_.store(s);
  curIndex_.store(next);
  nextIndex_.store(next);
  hasPrevious_.store(true);
  jumpPending_.store(true);
  clock_.Kill();
  listMode_.store(true);
  modes_.playState.store(PlayState::Playing);
  pacer_.Wake();
  if (modes_.fadersEditScene.exchange(false) && events_) events_->FadersEditSceneChanged(false);
  SetControls(kPlayingControls);
}

void PlaybackEngine::WaitForEngineIdle(std::uint32_t limitMs) {
  for (std::uint32_t waited = 0; engineBusy_.load() && waited < limitMs; ++waited) pacer_.Wait(1);
}

void PlaybackEngine::RecallRow(int row) {
  if (Is(PlayState::Playing) || modes_.inputMode.load()) return;
  const SceneList& list = show_.editedList();
  const std::uint32_t stepCount = list.stepCount;
  if (row < 1 || row > editor_.sceneCount() || static_cast<std::uint32_t>(row) > stepCount) return;
  const auto r = static_cast<std::uint32_t>(row);
  {
    std::lock_guard lock(show_.outputMutex);
    show_.outputUniverses()[0] = list.steps[r - 1].levels[0];
    show_.outputUniverses()[1] = list.steps[r - 1].levels[1];
  }
  pump_.SendOutput();
  RefreshFaders();
  if (Is(PlayState::Paused)) {
    // End the paused engine's pending fade and let it leave its loop before the indexes change.
    clock_.ForcePosition(FadeClock::kFullPosition);
    WaitForEngineIdle(kRecallWaitLimitMs);
    nextIndex_.store(r - 1);
    hasPrevious_.store(true);
    prevIndex_.store(r - 1);
    curIndex_.store(r == stepCount ? 0 : r);
    jumpPending_.store(true);
  } else {
    nextIndex_.store(r - 1);
  }
  ShowStepCounter();
}

void PlaybackEngine::StartShowListPlayback() {
  if (modes_.inputMode.load()) return;
  const SceneList* list = show_.playingList.load();
  if (list == nullptr || list->stepCount == 0) return;
  if (Is(PlayState::Playing)) return;
  editor_.PerformPendingCommit();
  PrepareIndexes(list->stepCount);
  listMode_.store(false);
  clock_.Kill();
  modes_.playState.store(PlayState::Playing);
  pacer_.Wake();
  if (events_) events_->ConsoleTransportEnabled(false);
  SetControls(PlayControls{.play = false, .pause = false, .stop = false, .edit = false});
}

void PlaybackEngine::PauseShowListPlayback() {
  if (!Is(PlayState::Playing)) return;
  clock_.Kill();
  if (events_) events_->ConsoleTransportEnabled(false);
  modes_.playState.store(PlayState::Paused);
  pacer_.Wake();
}

}  // namespace tavir
