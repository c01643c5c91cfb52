#pragma once

#include <array>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "common/drd/drd_writer.h"
#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/playback/show_list_requests.h"
#include "console/core/recording/rec_play_clock.h"
#include "console/core/recording/timed_recording.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The frame rates the recorder offers, frames per second; the frame period is 1000 / rate in whole
// milliseconds.
inline constexpr std::array<int, 7> kRecordFrameRates{1, 2, 10, 20, 25, 40, 50};
inline constexpr int kDefaultRecordFrameRate = 40;
inline constexpr int kMusicNumbers = 20;

struct RecorderLinks {
  ShowData& show;
  ConsoleModes& modes;
  RecPlayClock& clock;
  ShowListRequests& showList;
  OperatorPort& port;
  std::filesystem::path programFolder;
  // The wall clock for file names and timed recording; the system's when null.
  std::function<std::time_t()> wallClock = nullptr;
};

// The DMX recorder behind "录制 灯光程序": samples the output universes (or, in DMX input mode, the
// input universes) on the shared clock's ticks into a recorded-program file in "TR-Chases". The
// buttons and the display timer run on the window's thread, Tick on the clock thread.
class DmxRecorder {
 public:
  enum class State { kIdle, kRecording, kPaused };

  explicit DmxRecorder(const RecorderLinks& links);
  DmxRecorder(const DmxRecorder&) = delete;
  DmxRecorder& operator=(const DmxRecorder&) = delete;

  // --- settings, read when a recording starts
  int frameRate() const { return frameRate_; }
  // One of kRecordFrameRates; false (nothing changes) for another rate or while recording.
  bool SetFrameRate(int rate);
  int universeCount() const { return universeCount_; }
  // 1..16. Refused with a message while recording or paused; false when refused.
  bool SetUniverseCount(int count);
  bool newFormat() const { return newFormat_; }
  bool SetNewFormat(bool on);
  int musicNumber() const { return musicNumber_; }
  void SetMusicNumber(int number);

  // --- the buttons
  // Start, pause or resume, by the state.
  void StartButton();
  void StopButton();
  State state() const { return state_; }
  std::string StartCaption() const;
  bool stopEnabled() const { return state_ != State::kIdle; }
  bool frameRateEnabled() const { return state_ == State::kIdle; }
  // The file of the current or last recording; empty before the first.
  const std::filesystem::path& filePath() const { return path_; }

  TimedRecording& timed() { return timed_; }
  // The dialog opens: both timed-recording times become the time of day now, unless armed.
  void SetTimedRecordingToNow();
  // "启动-->定时" switched on: armed now, or refused with a message.
  bool ArmTimedRecording() { return timed_.Arm(NowSecondsOfDay(), links_.port); }
  // The 50 ms display timer: completes a recording the clock ended (capacity reached, failed
  // write), reads the wall clock every fifth call and runs timed recording.
  void DisplayTick();
  std::uint64_t ElapsedMs() const;
  std::string ElapsedText() const;
  // "实时时间": the wall clock as of the last fifth display tick.
  const std::string& clockText() const { return clockText_; }
  int NowSecondsOfDay() const;

  // --- the clock thread
  bool Tick();

 private:
  std::uint16_t FramePeriodMs() const { return static_cast<std::uint16_t>(1000 / frameRate_); }
  bool RefuseWhileRecording();
  void Start();
  void Pause();
  void Resume();
  // The window's part of ending a recording, after the clock stopped.
  void Finish(const Status& written);
  std::filesystem::path NewFilePath() const;
  // Ends the recording from inside a tick; the display timer completes it on the window's thread.
  bool EndFromTick(Status finished);

  RecorderLinks links_;
  int frameRate_ = kDefaultRecordFrameRate;
  int universeCount_ = 1;
  bool newFormat_ = false;
  int musicNumber_ = 1;
  // The music box as it was when the recording started: pause, resume and stop act on that row.
  int recordingMusic_ = 1;
  State state_ = State::kIdle;
  bool recordedOnce_ = false;
  std::filesystem::path path_;
  TimedRecording timed_;
  int displayTicks_ = 0;
  std::time_t shownSecond_ = -1;
  std::string clockText_;

  // Shared with the clock thread: the writer and the frames sampled, touched by the window only while
  // the clock is stopped; what the tick says about an end it caused, read under the tick lock.
  DrdWriter writer_;
  bool sampleInput_ = false;
  int recordingUniverses_ = 1;
  std::array<DrdUniverse, kDrdMaxUniverses> frame_{};
  std::atomic<std::uint32_t> frames_{0};
  std::atomic<std::uint16_t> periodMs_{25};
  bool endedByTick_ = false;
  Status tickFinish_;
};

}  // namespace tavir
