#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/setting_keys.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/playback/playback_peers.h"
#include "console/core/playback/show_list_requests.h"
#include "console/core/playback/timer_service.h"
#include "console/core/show/program_files.h"
#include "console/core/show/show_data.h"
#include "console/core/showlist/show_list_file.h"
#include "console/core/showlist/song_player.h"

namespace tavir {

// Settings of the show list in "Setting.ini", section "SETUP".
inline constexpr char kShowListPathKey[] = "PRGLIST_PATH";
inline constexpr char kSyncModeKey[] = "CTRMODE";
inline constexpr char kMusicPlayModeKey[] = "PLAYMODE";
inline constexpr char kProgramPlayModeKey[] = "PLAYPRGMODE";
// Written by "保存列表" when no list file is open.
inline constexpr char kDefaultShowListName[] = "ShowList.sml";

// How lights and music are coupled.
enum class SyncMode : int {
  FollowAll = 0,    // "同步控制音乐（播放/暂停/停止）": music follows start, pause and stop
  FollowStart = 1,  // "同步播放音乐（播放）": music follows start only
  Separate = 2,     // "分别控制 灯光和音乐 ": no coupling
};
// What follows the end of a program, and what follows the end of a song.
enum class ProgramPlayMode : int { LoopOne = 0, PlayOne = 1, Sequential = 2, LoopAll = 3 };
enum class MusicPlayMode : int { LoopOne = 0, PlayOne = 1, Sequential = 2, LoopAll = 3 };
enum class MusicState : int { Stopped = 0, Playing = 1, Paused = 2 };

// The song buttons "播放音乐", "暂停音乐", "停止音乐" and the song-number box.
struct SongControls {
  bool play = true;
  bool pause = false;
  bool stop = false;
  bool songBox = true;
  bool operator==(const SongControls&) const = default;
};

// What the dialog shows around the rows. Changed on the show list's thread only.
struct ShowListDisplay {
  ShowListRequests::ProgramControls program;
  SongControls song{.play = true, .pause = false, .stop = false, .songBox = true};
  // "打开列表", "添加程序", "移除程序", "清除列表".
  bool listEditing = true;
  int songNumber = 1;     // S, the song box
  int currentRow = 1;     // the grid's selected row
  int sliderMaximum = 0;  // the song slider, whole seconds
  int sliderPosition = 0;
  std::string positionText = "00:00 .000";
  std::string stepText;
  std::string clockText;
};

// Told what changed, on the show list's thread; the view reads the new state from the list.
class ShowListView {
 public:
  virtual ~ShowListView() = default;
  virtual void ShowListRowsChanged() {}
  virtual void ShowListDisplayChanged() {}
};

// The keys the show list answers while it has the focus (presses, not repeats).
enum class ShowListKey { Escape, Space, Digit1, Digit2, Digit3 };

// The local time of the clock display.
struct ClockTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The music and light show list: 20 rows pairing a program (a show-list slot of the show data) with
// a song, played together on the console's engine and the song player. It is the engine's peer
// (music follow, program end) and answers the recorder's and the player's requests.
//
// Threads: the commands run on the show list's thread (the dialog's). Calls from other threads
// (the engine's program end and Stop, the recorder's clock) decide at once what depends on the
// engine's state, change `playingList` and the program number themselves where playback needs it
// at once, and hand everything else to the show list's thread through the dispatcher.
//
// Defined in four files: show_list.cpp (start, modes, keys, display timer), show_list_rows.cpp (rows
// and list files), show_list_playback.cpp (programs and the engine's calls), show_list_music.cpp
// (songs and the music requests).
class ShowList : public PlaybackPeers, public ShowListRequests, private SongPlayerListener {
 public:
  // Runs `work` on the show list's thread: at once when called there, else queued.
  using Dispatcher = std::function<void(std::function<void()> work)>;

  ShowList(ShowData& show, ConsoleModes& modes, PlaybackEngine& engine, ProgramFiles& files,
           ProfileFile& settings, OperatorPort& port, Pacer& pacer, std::filesystem::path workingFolder);
  ShowList(const ShowList&) = delete;
  ShowList& operator=(const ShowList&) = delete;

  // Set before Start; the defaults are no view, a silent player and work done at once.
  void SetView(ShowListView* view) { view_ = view; }
  void SetSongPlayer(SongPlayer* player);
  void SetDispatcher(Dispatcher dispatcher);
  // Whether the recorded-program player runs; "播放程序" and Play refuse to start meanwhile.
  void SetRecordedPlayerQuery(std::function<bool()> running) { recordedPlayerRunning_ = std::move(running); }

  // The dialog's start: reopens the last list, reads the modes, selects row and numbers 1.
  void Start();

  // --- commands (the show list's thread)
  void OpenListCommand();
  void SaveListCommand();
  void SaveListAsCommand();
  void AddProgramCommand();
  void RemoveProgramCommand();
  void AddSongCommand();
  void RemoveSongCommand();
  void ClearListCommand();
  void PlayProgramCommand();
  void PauseProgramCommand();
  void StopProgramCommand();
  void PlayMusicCommand();
  void PauseMusicCommand();
  void StopMusicCommand();
  // The operator chose in the program box (P, the song box follows), the song box (S) or the grid.
  void SelectProgramNumber(int number);
  void SelectSongNumber(int number);
  void SelectRow(int row);
  void DoubleClickRow(int row);
  void SetDoubleClickPlay(bool on) { doubleClickPlay_ = on; }
  // The song slider dragged to `seconds`; the volume slider at `position` (0 at the top is loud).
  void SeekSong(int seconds);
  void SetVolumeSlider(int position);
  void SetSyncMode(SyncMode mode);
  void SetProgramPlayMode(ProgramPlayMode mode);
  void SetMusicPlayMode(MusicPlayMode mode);
  void KeyPressed(ShowListKey key);
  // Every 50 ms: the song position, the step display, and every fourth tick the clock and the
  // music advance.
  void Tick(const ClockTime& now);
  // Loads `path` as "打开列表" does after its dialog; true when the list was read.
  bool LoadList(const std::filesystem::path& path);

  // --- state (the show list's thread)
  const ShowListRowTexts& rowTexts(int row) const { return texts_[Index(row)]; }
  const ShowListTexts& texts() const { return texts_; }
  bool hasProgram(int row) const { return ValidRow(row) && hasProgram_[Index(row)].load(); }
  bool hasSong(int row) const { return ValidRow(row) && hasSong_[Index(row)].load(); }
  const ShowListDisplay& display() const { return display_; }
  int programNumber() const { return programNumber_.load(); }
  int songNumber() const { return display_.songNumber; }
  ProgramState programState() const { return programState_.load(); }
  MusicState musicState() const { return musicState_; }
  SyncMode syncMode() const { return syncMode_.load(); }
  ProgramPlayMode programPlayMode() const { return programPlayMode_.load(); }
  MusicPlayMode musicPlayMode() const { return musicPlayMode_.load(); }
  bool doubleClickPlay() const { return doubleClickPlay_; }
  const std::filesystem::path& listPath() const { return listPath_; }
  // The volume slider's position: 100 - the player's volume.
  int VolumeSlider() const { return 100 - player_->Volume(); }

  // --- PlaybackPeers (the engine; Stop and the program end may come from its thread)
  bool RecordedPlayerRunning() override;
  void ConsolePlayStarted(int musicNumber) override;
  void ConsolePlayPaused(int musicNumber) override;
  void PlaybackStopped(int musicNumber) override;
  void EndOfProgram() override;

  // --- ShowListRequests (the recorder, the player, any thread)
  void StartMusic(int row) override;
  void ResumeMusic(int row) override;
  void PauseMusic(int row) override;
  void StopMusic(int row) override;
  void SetProgramControls(const ProgramControls& controls) override;
  void SetProgramState(ProgramState state) override;

 private:
  static bool ValidRow(int row) { return row >= 1 && row <= static_cast<int>(kShowListRows); }
  static std::size_t Index(int row) { return static_cast<std::size_t>(row - 1); }
  std::filesystem::path ChasesFolder() const { return workingFolder_ / kChasesFolder; }
  void Post(std::function<void()> work);
  void RowsChanged();
  void DisplayChanged();

  // SongPlayerListener
  void SongStateChanged(SongState state) override;
  void SongDurationChanged(double seconds) override;

  // Row `row`'s song from its start, or the paused song resumed; only in sync modes 0 and 1.
  void StartSongOf(int row, bool resume);
  // Resumes the paused song, or loads and plays the song of `row`.
  void PlaySong(int row, bool resume);
  // Loads row `row`'s song when it has one and plays it; selects the row either way.
  void LoadSong(int row);
  // "播放程序" from the step that points the engine at row `row`'s slot.
  void StartProgramRow(int row);
  void SetProgramStopped();
  void ClearSlot(int row);
  void ClearRow(int row);
  void WriteList(const std::filesystem::path& path);
  void WriteMode(const char* key, int value);
  void MusicAdvance();
  // The parts of the program end that belong to the window: boxes, buttons, grid and music.
  void FinishProgramEnd(int row, bool stopped);

  ShowData& show_;
  ConsoleModes& modes_;
  PlaybackEngine& engine_;
  ProgramFiles& files_;
  ProfileFile& settings_;
  OperatorPort& port_;
  Pacer& pacer_;
  std::filesystem::path workingFolder_;
  ShowListView* view_ = nullptr;
  SilentSongPlayer silentPlayer_;
  SongPlayer* player_ = &silentPlayer_;
  Dispatcher dispatcher_;
  std::function<bool()> recordedPlayerRunning_;

  ShowListTexts texts_;
  // Read by the program end on the engine's thread.
  std::array<std::atomic<bool>, kShowListRows> hasProgram_{};
  std::array<std::atomic<bool>, kShowListRows> hasSong_{};
  std::atomic<int> programNumber_{1};  // P, the program box
  std::atomic<ProgramState> programState_{ProgramState::Stopped};
  std::atomic<SyncMode> syncMode_{SyncMode::FollowAll};
  std::atomic<ProgramPlayMode> programPlayMode_{ProgramPlayMode::LoopOne};
  std::atomic<MusicPlayMode> musicPlayMode_{MusicPlayMode::LoopOne};

  ShowListDisplay display_;
  MusicState musicState_ = MusicState::Stopped;
  bool doubleClickPlay_ = false;
  std::filesystem::path listPath_;
  unsigned ticks_ = 0;
  // Held while a song is loaded and while the music stops, so the two never interleave.
  std::mutex songLock_;
  // Orders the work of callers on different threads when there is no dispatcher.
  std::recursive_mutex postMutex_;
};

// "mm:ss .mmm" of a song position, as the show list shows it beside the slider.
std::string SongPositionText(double seconds);

}  // namespace tavir
