#include "console/core/showlist/show_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/file_io.h"
#include "console/core/base/setting_keys.h"

namespace tavir {
namespace {

constexpr const char* kFileMissingText = "文件在磁盘上不存在!";  // after the path
constexpr const char* kSaveFailedText = "保存列表失败！\n";      // before the system's reason
constexpr const char* kNoProgramText = "当前行无程序，请先添加场景序列程序！";
constexpr const char* kNoSongText = "当前程序无歌曲，请先添加歌曲！";
constexpr const char* kStopRecordedPlayerFirst = "请先停止 播放录制的程序！";
constexpr const char* kClearListQuestion = "你要清除所有程序和歌曲吗？ ";

constexpr const char* kListFilter = "程序列表(*.sml)|*.sml||";
constexpr const char* kSaveListFilter = "保存列表(*.sml)|*.sml||";
constexpr const char* kSaveListTitle = "保存列表";
constexpr const char* kProgramFilter = "场景序列程序(*.shw)|*.shw||";
constexpr const char* kSongFilter =
    "音频文件(*.mp3;*.wma;*.wav)|*.mp3;*.wma;*.wav|Wave File(*.wav)|*.wav|Mid File(*.mid)|*.mid||";
constexpr const char* kProgramExtension = ".shw";

// "播放程序" waits this long after stopping the console's own playback.
constexpr std::uint32_t kStopSettleMs = 10;
// A double click polls the engine this often, this many times at most, until it has left its loop.
constexpr std::uint32_t kEnginePollMs = 2;
constexpr int kEnginePolls = 500;
// The clock and the music advance run on every fourth 50 ms tick.
constexpr unsigned kSlowTickDivider = 4;

constexpr ShowListRequests::ProgramControls kProgramStopped{
    .play = true, .pause = false, .stop = false, .programBox = true};
constexpr ShowListRequests::ProgramControls kProgramPlaying{
    .play = false, .pause = true, .stop = true, .programBox = false};
constexpr ShowListRequests::ProgramControls kProgramPaused{
    .play = true, .pause = false, .stop = true, .programBox = false};
// The console's own playback runs: the show list cannot start, pause or stop a program.
constexpr ShowListRequests::ProgramControls kProgramLocked{
    .play = false, .pause = false, .stop = false, .programBox = false};
constexpr SongControls kSongStopped{.play = true, .pause = false, .stop = false, .songBox = true};
constexpr SongControls kSongPlaying{.play = false, .pause = true, .stop = true, .songBox = false};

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

// --- lists

bool ShowList::LoadList(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxShowListBytes);
  switch (file.outcome) {
    case CappedFile::Outcome::kMissing:
      port_.Message(path.string() + kFileMissingText, "");
      return false;
    case CappedFile::Outcome::kUnreadable:
      port_.Message(path.string() + "\n" + file.reason, "");
      return false;
    case CappedFile::Outcome::kTooLarge:
      port_.Message(std::string(kShowListDamagedText), std::string(kShowListDamagedCaption));
      return false;
    case CappedFile::Outcome::kRead:
      break;
  }
  Result<ShowListTexts> read = DecodeShowList(file.bytes);
  if (!read) {
    // A damaged list changes nothing, not even which list is open.
    port_.Message(read.error().message, std::string(kShowListDamagedCaption));
    return false;
  }
  listPath_ = path;
  texts_ = std::move(read).value();
  for (int row = 1; row <= static_cast<int>(kShowListRows); ++row) {
    ShowListRowTexts& texts = texts_[Index(row)];
    texts.timerText.clear();
    std::error_code error;
    const std::filesystem::path program = ChasesFolder() / (texts.programName + kProgramExtension);
    if (IsPlainProgramName(texts.programName) && std::filesystem::is_regular_file(program, error)) {
      hasProgram_[Index(row)] = true;
      if (files_.LoadShowListSlot(program, Index(row)) != SlotLoadResult::Loaded) ClearSlot(row);
    } else {
      texts.programName.clear();
      hasProgram_[Index(row)] = false;
      ClearSlot(row);
    }
    if (!texts.songPath.empty() && std::filesystem::is_regular_file(texts.songPath, error)) {
      hasSong_[Index(row)] = true;
    } else {
      texts.songPath.clear();
      texts.songName.clear();
      texts.songLength.clear();
      hasSong_[Index(row)] = false;
    }
  }
  // Losing the remembered path only costs the reopening at the next start.
  (void)settings_.WriteString(kSetupSection, kShowListPathKey, path.string());
  RowsChanged();
  return true;
}

void ShowList::OpenListCommand() {
  const FileDialogRequest request{kListFilter, "", ChasesFolder(), false};
  if (const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request)) LoadList(*chosen);
}

void ShowList::SaveListCommand() {
  std::error_code error;
  if (!listPath_.empty() && std::filesystem::is_regular_file(listPath_, error)) {
    WriteList(listPath_);
  } else {
    WriteList(ChasesFolder() / kDefaultShowListName);
  }
}

void ShowList::SaveListAsCommand() {
  const FileDialogRequest request{kSaveListFilter, kSaveListTitle, ChasesFolder(), true};
  if (const std::optional<std::filesystem::path> chosen = port_.ChooseSaveFile(request))
    WriteList(WithExtension(*chosen, std::string(kShowListExtension).c_str()));
}

void ShowList::WriteList(const std::filesystem::path& path) {
  const Status written = WriteFileAtomically(path, EncodeShowList(texts_));
  if (!written) {
    port_.Message(kSaveFailedText + written.message(), std::string(kShowListDamagedCaption));
    return;
  }
  (void)settings_.WriteString(kSetupSection, kShowListPathKey, path.string());
}

// --- rows

void ShowList::ClearSlot(int row) {
  show_.showListSlot(Index(row)).stepCount = 0;
}

void ShowList::ClearRow(int row) {
  texts_[Index(row)] = ShowListRowTexts{};
  hasProgram_[Index(row)] = false;
  hasSong_[Index(row)] = false;
  ClearSlot(row);
}

void ShowList::AddProgramCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row)) return;
  const FileDialogRequest request{kProgramFilter, "", ChasesFolder(), false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return;
  texts_[Index(row)].programName = TitleOfFile(chosen->string());
  hasProgram_[Index(row)] = true;
  // A file that is no program leaves the slot empty rather than holding the row's old program.
  if (files_.LoadShowListSlot(*chosen, Index(row)) != SlotLoadResult::Loaded) ClearSlot(row);
  RowsChanged();
}

void ShowList::RemoveProgramCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row) || !port_.Ask("你要移除第 " + std::to_string(row) + "个程序吗？", "")) return;
  texts_[Index(row)].programName.clear();
  hasProgram_[Index(row)] = false;
  ClearSlot(row);
  RowsChanged();
}

void ShowList::AddSongCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row)) return;
  const FileDialogRequest request{kSongFilter, "", {}, false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return;
  ShowListRowTexts& texts = texts_[Index(row)];
  texts.songName = TitleOfFile(chosen->string());
  texts.songLength.clear();
  texts.songPath = chosen->string();
  hasSong_[Index(row)] = true;
  const std::string path = texts.songPath;
  player_->ReadDuration(*chosen, [this, row, path](double seconds) {
    // The row may have been given another song meanwhile.
    ShowListRowTexts& now = texts_[Index(row)];
    if (now.songPath != path) return;
    now.songLength = seconds >= 0 ? SongLengthText(seconds) : std::string();
    RowsChanged();
  });
  RowsChanged();
}

void ShowList::RemoveSongCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row) || !port_.Ask("你要移除第 " + std::to_string(row) + "个程序的歌曲吗？", "")) return;
  ShowListRowTexts& texts = texts_[Index(row)];
  texts.songName.clear();
  texts.songLength.clear();
  texts.songPath.clear();
  hasSong_[Index(row)] = false;
  RowsChanged();
}

void ShowList::ClearListCommand() {
  if (!port_.Ask(kClearListQuestion, "")) return;
  for (int row = 1; row <= static_cast<int>(kShowListRows); ++row) ClearRow(row);
  RowsChanged();
}

// --- songs

void ShowList::LoadSong(int row) {
  {
    std::lock_guard lock(songLock_);
    if (hasSong(row)) {
      player_->Load(texts_[Index(row)].songPath);
      display_.sliderMaximum = static_cast<int>(player_->Duration());
      display_.sliderPosition = 0;
      display_.songNumber = row;
      player_->Play();
    }
  }
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::StartSongOf(int row, bool resume) {
  if (!hasSong(row) || syncMode_.load() == SyncMode::Separate) return;
  PlaySong(row, resume);
}

void ShowList::PlaySong(int row, bool resume) {
  if (resume) {
    player_->Play();
  } else {
    LoadSong(row);
  }
  display_.song = kSongPlaying;
  musicState_ = MusicState::Playing;
  DisplayChanged();
}

void ShowList::PlayMusicCommand() {
  const int row = display_.songNumber;
  if (!hasSong(row)) {
    port_.Message(kNoSongText, "");
    return;
  }
  PlaySong(row, musicState_ == MusicState::Paused);
}

void ShowList::PauseMusicCommand() {
  player_->Pause();
  display_.song.play = true;
  display_.song.pause = false;
  display_.song.stop = true;
  musicState_ = MusicState::Paused;
  DisplayChanged();
}

void ShowList::StopMusicCommand() {
  {
    std::lock_guard lock(songLock_);
    player_->Stop();
  }
  display_.song = kSongStopped;
  musicState_ = MusicState::Stopped;
  DisplayChanged();
}

void ShowList::SeekSong(int seconds) {
  const SongState state = player_->State();
  if (state == SongState::Playing || state == SongState::Paused) player_->SetPosition(seconds);
}

void ShowList::SetVolumeSlider(int position) {
  player_->SetVolume(100 - std::clamp(position, 0, 100));
}

void ShowList::SongStateChanged(SongState state) {
  if (state != SongState::Stopped) return;
  display_.sliderPosition = 0;
  display_.positionText = SongPositionText(0);
  // "播放单曲": the song has ended and the music with it; the song box keeps S.
  if (musicPlayMode_.load() == MusicPlayMode::PlayOne && musicState_ != MusicState::Stopped)
    StopMusicCommand();
  DisplayChanged();
}

void ShowList::SongDurationChanged(double seconds) {
  display_.sliderMaximum = seconds > 0 ? static_cast<int>(seconds) : 0;
  DisplayChanged();
}

void ShowList::MusicAdvance() {
  if (musicState_ != MusicState::Playing || player_->State() != SongState::Stopped) return;
  const int last = static_cast<int>(kShowListRows);
  switch (musicPlayMode_.load()) {
    case MusicPlayMode::LoopOne:
      player_->Play();
      break;
    case MusicPlayMode::PlayOne:
      break;  // the stop notification ended the music
    case MusicPlayMode::Sequential:
      if (display_.songNumber >= last) {
        StopMusicCommand();
      } else {
        display_.songNumber += 1;
        LoadSong(display_.songNumber);
      }
      break;
    case MusicPlayMode::LoopAll:
      display_.songNumber = display_.songNumber >= last ? 1 : display_.songNumber + 1;
      LoadSong(display_.songNumber);
      break;
  }
}

// --- programs

bool ShowList::RecordedPlayerRunning() {
  return recordedPlayerRunning_ && recordedPlayerRunning_();
}

void ShowList::StartProgramRow(int row) {
  show_.playingList.store(&show_.showListSlot(Index(row)));
  engine_.StartShowListPlayback();
  display_.program = kProgramPlaying;
  programState_ = ProgramState::Playing;
  display_.listEditing = false;
  if (hasSong(row)) StartSongOf(row, musicState_ == MusicState::Paused);
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::PlayProgramCommand() {
  if (RecordedPlayerRunning()) {
    port_.Message(kStopRecordedPlayerFirst, "");
    return;
  }
  const int row = programNumber_.load();
  if (!hasProgram(row)) {
    port_.Message(kNoProgramText, "");
    return;
  }
  if (modes_.IsPlaying()) {
    engine_.Stop();
    pacer_.Wait(kStopSettleMs);
  }
  StartProgramRow(row);
}

void ShowList::PauseProgramCommand() {
  engine_.PauseShowListPlayback();
  display_.program = kProgramPaused;
  programState_ = ProgramState::Paused;
  if (syncMode_.load() == SyncMode::FollowAll &&
      (hasSong(programNumber_.load()) || hasSong(display_.songNumber)))
    PauseMusicCommand();
  DisplayChanged();
}

void ShowList::SetProgramStopped() {
  display_.program = kProgramStopped;
  programState_ = ProgramState::Stopped;
  display_.listEditing = true;
}

void ShowList::StopProgramCommand() {
  SetProgramStopped();
  engine_.Stop();
  if (syncMode_.load() == SyncMode::FollowAll &&
      (hasProgram(programNumber_.load()) || hasSong(display_.songNumber)))
    StopMusicCommand();
  DisplayChanged();
}

void ShowList::SelectProgramNumber(int number) {
  if (!ValidRow(number)) return;
  programNumber_ = number;
  display_.songNumber = number;
  display_.currentRow = number;
  DisplayChanged();
}

void ShowList::SelectSongNumber(int number) {
  if (!ValidRow(number)) return;
  display_.songNumber = number;
  display_.currentRow = number;
  DisplayChanged();
}

void ShowList::SelectRow(int row) {
  if (!ValidRow(row)) return;
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::DoubleClickRow(int row) {
  if (!doubleClickPlay_ || !ValidRow(row)) return;
  if (!hasProgram(row)) {
    port_.Message(kNoProgramText, "");
    return;
  }
  programNumber_ = row;
  engine_.Stop();
  for (int poll = 0; poll < kEnginePolls && engine_.engineBusy(); ++poll) pacer_.Wait(kEnginePollMs);
  if (RecordedPlayerRunning()) {
    port_.Message(kStopRecordedPlayerFirst, "");
    DisplayChanged();
    return;
  }
  StartProgramRow(row);
}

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

// --- the engine's calls

void ShowList::ConsolePlayStarted(int musicNumber) {
  // The engine calls before it plays: a paused playback is still paused here.
  const bool resume = modes_.playState.load() == PlayState::Paused;
  Post([this, musicNumber, resume] {
    StartSongOf(musicNumber, resume);
    display_.program = kProgramLocked;
    DisplayChanged();
  });
}

void ShowList::ConsolePlayPaused(int musicNumber) {
  Post([this, musicNumber] {
    if (hasSong(musicNumber) && syncMode_.load() == SyncMode::FollowAll) PauseMusicCommand();
  });
}

void ShowList::PlaybackStopped(int musicNumber) {
  Post([this, musicNumber] {
    if (hasSong(musicNumber) && syncMode_.load() == SyncMode::FollowAll) StopMusicCommand();
    // Whoever stopped it, nothing plays a slot now: the list can be edited again.
    SetProgramStopped();
    DisplayChanged();
  });
}

void ShowList::EndOfProgram() {
  if (programState_.load() != ProgramState::Playing) return;
  const int last = static_cast<int>(kShowListRows);
  const int current = programNumber_.load();
  switch (programPlayMode_.load()) {
    case ProgramPlayMode::LoopOne:
      return;  // the engine plays the same slot again from its first step
    case ProgramPlayMode::PlayOne:
      programState_ = ProgramState::Stopped;
      engine_.Stop();
      Post([this] {
        SetProgramStopped();
        if (syncMode_.load() == SyncMode::FollowAll &&
            (hasProgram(programNumber_.load()) || hasSong(display_.songNumber)))
          StopMusicCommand();
        DisplayChanged();
      });
      return;
    case ProgramPlayMode::Sequential: {
      int next = current + 1;
      while (next <= last && !hasProgram(next)) ++next;
      if (next > last) {
        programNumber_ = 1;
        show_.playingList.store(&show_.showListSlot(0));
        programState_ = ProgramState::Stopped;
        engine_.Stop();
        Post([this] { FinishProgramEnd(1, true); });
        return;
      }
      programNumber_ = next;
      show_.playingList.store(&show_.showListSlot(Index(next)));
      Post([this, next] { FinishProgramEnd(next, false); });
      return;
    }
    case ProgramPlayMode::LoopAll: {
      int next = current + 1;
      while (next <= last && !hasProgram(next)) ++next;
      // Row 1 after the wrap is taken without looking at it; when it is empty the program that
      // just ended plays again and the search goes on from row 1 at its next end.
      if (next > last) next = 1;
      programNumber_ = next;
      if (hasProgram(next)) show_.playingList.store(&show_.showListSlot(Index(next)));
      Post([this, next] {
        display_.currentRow = next;
        if (hasProgram(next)) FinishProgramEnd(next, false);
        DisplayChanged();
      });
      return;
    }
  }
}

void ShowList::FinishProgramEnd(int row, bool stopped) {
  display_.currentRow = row;
  if (stopped) {
    display_.songNumber = row;
    SetProgramStopped();
    if (syncMode_.load() == SyncMode::FollowAll && (hasProgram(row) || hasSong(display_.songNumber)))
      StopMusicCommand();
  } else if (hasSong(row)) {
    StartSongOf(row, musicState_ == MusicState::Paused);
  }
  DisplayChanged();
}

// --- requests of the recorder and the player

void ShowList::StartMusic(int row) {
  const bool resume = modes_.playState.load() == PlayState::Paused;
  Post([this, row, resume] { StartSongOf(row, resume); });
}

void ShowList::ResumeMusic(int row) {
  Post([this, row] { StartSongOf(row, true); });
}

void ShowList::PauseMusic(int row) {
  Post([this, row] {
    if (hasSong(row) && syncMode_.load() == SyncMode::FollowAll) PauseMusicCommand();
  });
}

void ShowList::StopMusic(int row) {
  Post([this, row] {
    if (hasSong(row) && syncMode_.load() == SyncMode::FollowAll) StopMusicCommand();
  });
}

void ShowList::SetProgramControls(const ProgramControls& controls) {
  Post([this, controls] {
    display_.program = controls;
    DisplayChanged();
  });
}

void ShowList::SetProgramState(ProgramState state) {
  programState_ = state;
  Post([this] { DisplayChanged(); });
}

}  // namespace tavir
