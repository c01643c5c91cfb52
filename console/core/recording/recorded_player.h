#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/drd/drd_reader.h"
#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/base/console_modes.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/show_list_requests.h"
#include "console/core/recording/rec_play_clock.h"
#include "console/core/show/show_data.h"

namespace tavir {

inline constexpr char kRecordedFilePathKey[] = "RECFILE_PATH";
inline constexpr char kPlayFileModeKey[] = "PLAYFILEMODE";

struct PlayerLinks {
  ShowData& show;
  ConsoleModes& modes;
  OutputPump& pump;
  RecPlayClock& clock;
  ShowListRequests& showList;
  OperatorPort& port;
  ProfileFile& settings;
  std::filesystem::path programFolder;
  // Moves the faders to the output universe on display.
  std::function<void()> refreshFaders = nullptr;
  // Milliseconds of a monotonic clock, for "播放时长"; the steady clock when null.
  std::function<std::uint64_t()> monotonicMs = nullptr;
  // Told the universe count of every file opened: the network engine sends as many universes.
  std::function<void(int universes)> universeCountChanged = nullptr;
};

// What the player shows about the open file.
struct RecordedFileInfo {
  std::filesystem::path path;
  std::uint64_t totalMs = 0;  // frames x period: the slider's range too
  std::string frameRateText;  // "40.0Hz"
  int universeCount = 1;
  std::string formatNotice;
};

// The recorded-program player behind "播放 录制的程序": plays a .drd file frame by frame into the
// output universes on the shared clock, with pause, stop, frame steps, jumps, the progress slider and
// loop or stop at the end. Buttons and the display timer run on the window's thread; Tick runs on the
// clock thread. Everything that reads the file takes the clock's tick lock, so a step or a jump never
// interleaves with a tick.
class RecordedPlayer {
 public:
  enum class State { kStopped, kPlaying, kPaused };

  explicit RecordedPlayer(const PlayerLinks& links);
  RecordedPlayer(const RecordedPlayer&) = delete;
  RecordedPlayer& operator=(const RecordedPlayer&) = delete;

  // The dialog opens: the remembered file, the play mode.
  void OpenRemembered();
  // "打开程序-->".
  void OpenButton();
  bool isOpen() const { return open_; }
  const RecordedFileInfo& info() const { return info_; }

  // "播放" / "暂停" / "继续播放".
  void PlayButton();
  void StopButton();
  void StepBack();
  void StepForward();
  // "跳帧" with the number typed.
  void Jump(const std::string& typed);
  // The progress slider let go at `positionMs`.
  void SliderMoved(std::uint64_t positionMs);

  bool stopAtEnd() const { return stopAtEnd_.load(); }
  // "播放模式": writes "PLAYFILEMODE".
  void SetStopAtEnd(bool stop);
  int musicNumber() const { return musicNumber_; }
  void SetMusicNumber(int number);

  State state() const { return state_; }
  std::string PlayCaption() const;
  // The 50 ms display timer: completes a stop the clock made at the end of the file.
  void DisplayTick();
  std::uint32_t CurrentFrame() const { return frame_.load(); }
  std::uint64_t ProgressMs() const;
  // "播放时长": since playback last started or resumed; frozen at Stop.
  std::uint64_t PlayTimeMs() const;
  // The universe count of the file last opened (1 before any), which the network engine sends.
  int universeCount() const { return universeCount_.load(); }

  // The dialog is closed: playback goes on, with a word to the operator; true when it said so.
  bool CloseRequested();

  // --- the clock thread
  bool Tick();

 private:
  bool OpenFile(const std::filesystem::path& path, const char* failureText);
  enum class Repair { kRepaired, kNotRepaired, kBeingWritten };
  // Offers to recover a recording cut short; refuses, with a word, one that a writer still holds.
  Repair OfferRepair(const std::filesystem::path& path);
  void StopPlayback(bool tellShowList);
  bool RefuseWithoutFile();
  // Puts frame `target` (a frame number, or a time) on the output; tick lock held by the caller.
  void SeekAndSend(std::uint64_t target, bool isTime);
  void SendLevels();
  void RefreshFaders();
  std::uint64_t Now() const { return links_.monotonicMs(); }

  PlayerLinks links_;
  DrdReader reader_;
  bool open_ = false;
  RecordedFileInfo info_;
  std::uint32_t frameCount_ = 0;
  std::uint16_t periodMs_ = 0;
  int musicNumber_ = 1;
  State state_ = State::kStopped;
  std::uint64_t startTick_ = 0;
  std::uint64_t frozenPlayTime_ = 0;

  // Shared with the clock thread.
  std::atomic<bool> stopAtEnd_{false};
  std::atomic<int> keptMusicNumber_{1};
  std::atomic<std::uint32_t> frame_{0};
  std::atomic<int> universeCount_{1};
  std::atomic<bool> endedByTick_{false};
};

}  // namespace tavir
