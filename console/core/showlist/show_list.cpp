#include "console/core/showlist/show_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/core/base/setting_keys.h"
#include "console/core/showlist/show_list_controls.h"

namespace tavir {
namespace {

// The clock and the music advance run on every fourth 50 ms tick.
constexpr unsigned kSlowTickDivider = 4;

template <typename Mode>
Mode ModeFrom(int value, Mode highest) {
  return value >= 0 && value <= static_cast<int>(highest) ? static_cast<Mode>(value) : Mode{};
}

}  // namespace

std::string SongPositionText(double seconds) {
  const long long ms = seconds > 0 ? std::llround(seconds * 1000) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld .%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

ShowList::ShowList(ShowData& show, ConsoleModes& modes, PlaybackEngine& engine, ProgramFiles& files,
                   ProfileFile& settings, OperatorPort& port, Pacer& pacer,
                   std::filesystem::path workingFolder)
    : show_(show),
      modes_(modes),
      engine_(engine),
      files_(files),
      settings_(settings),
      port_(port),
      pacer_(pacer),
      workingFolder_(std::move(workingFolder)) {}

void ShowList::SetSongPlayer(SongPlayer* player) {
  player_->SetListener(nullptr);
  player_ = player ? player : &silentPlayer_;
  player_->SetListener(this);
}

void ShowList::SetDispatcher(Dispatcher dispatcher) {
  dispatcher_ = std::move(dispatcher);
}

void ShowList::Post(std::function<void()> work) {
  if (dispatcher_) {
    dispatcher_(std::move(work));
    return;
  }
  // Without a window the work runs on the calling thread; the engine's worker and the caller of
  // Play and Stop take turns.
  std::lock_guard lock(postMutex_);
  work();
}

void ShowList::RowsChanged() {
  if (view_) view_->ShowListRowsChanged();
}

void ShowList::DisplayChanged() {
  if (view_) view_->ShowListDisplayChanged();
}

void ShowList::Start() {
  const std::string last = settings_.ReadString(kSetupSection, kShowListPathKey, "");
  std::error_code error;
  if (!last.empty() && std::filesystem::is_regular_file(last, error)) LoadList(last);
  syncMode_ = ModeFrom(settings_.ReadInt(kSetupSection, kSyncModeKey, 0), SyncMode::Separate);
  musicPlayMode_ = ModeFrom(settings_.ReadInt(kSetupSection, kMusicPlayModeKey, 0), MusicPlayMode::LoopAll);
  programPlayMode_ =
      ModeFrom(settings_.ReadInt(kSetupSection, kProgramPlayModeKey, 0), ProgramPlayMode::LoopAll);
  programNumber_ = 1;
  display_.songNumber = 1;
  display_.currentRow = 1;
  display_.song = SongControls{.play = true, .pause = false, .stop = false, .songBox = true};
  display_.program = kProgramStopped;
  display_.listEditing = true;
  programState_ = ProgramState::Stopped;
  musicState_ = MusicState::Stopped;
  RowsChanged();
  DisplayChanged();
}

// --- modes, keys and the display timer

void ShowList::WriteMode(const char* key, int value) {
  (void)settings_.WriteString(kSetupSection, key, std::to_string(value));
  DisplayChanged();
}

void ShowList::SetSyncMode(SyncMode mode) {
  syncMode_ = mode;
  WriteMode(kSyncModeKey, static_cast<int>(mode));
}

void ShowList::SetProgramPlayMode(ProgramPlayMode mode) {
  programPlayMode_ = mode;
  WriteMode(kProgramPlayModeKey, static_cast<int>(mode));
}

void ShowList::SetMusicPlayMode(MusicPlayMode mode) {
  musicPlayMode_ = mode;
  WriteMode(kMusicPlayModeKey, static_cast<int>(mode));
}

void ShowList::KeyPressed(ShowListKey key) {
  // The keys act on playback that the show list started, never on the console's own.
  const bool startedHere = !engine_.listMode();
  switch (key) {
    case ShowListKey::Escape:
      if (startedHere && !modes_.IsStopped()) StopProgramCommand();
      break;
    case ShowListKey::Space:
      if (modes_.IsPlaying()) {
        if (startedHere) PauseProgramCommand();
      } else if (modes_.IsStopped() || startedHere) {
        PlayProgramCommand();
      }
      break;
    case ShowListKey::Digit1:
      if (musicState_ != MusicState::Playing) PlayMusicCommand();
      break;
    case ShowListKey::Digit2:
      if (musicState_ == MusicState::Playing) PauseMusicCommand();
      break;
    case ShowListKey::Digit3:
      StopMusicCommand();
      break;
  }
}

void ShowList::Tick(const ClockTime& now) {
  const SongState state = player_->State();
  if (state == SongState::Playing || state == SongState::Paused) {
    const double position = player_->Position();
    display_.positionText = SongPositionText(position);
    display_.sliderPosition = static_cast<int>(position);
  }
  const SceneList* playing = show_.playingList.load();
  display_.stepText =
      std::to_string(engine_.nextIndex() + 1) + "/" + std::to_string(playing ? playing->stepCount : 0);
  if (++ticks_ % kSlowTickDivider == 0) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    display_.clockText = clock;
    MusicAdvance();
  }
  DisplayChanged();
}

}  // namespace tavir
