#include "console/core/recording/dmx_recorder.h"

#include <algorithm>
#include <mutex>

#include "console/core/base/setting_keys.h"
#include "console/core/recording/rec_play_time.h"

namespace tavir {
namespace {

constexpr const char* kRecordingNoChanges = "正在录制...,不能设置！";
constexpr const char* kCannotCreate = "无法创建录制文件：";
constexpr const char* kWriteFailed = "录制文件写入失败：";
constexpr const char* kStopPlayerFirst = "请先停止 播放录制程序!";
constexpr int kDisplayTicksPerClockRead = 5;

constexpr ShowListRequests::ProgramControls kShowListLocked{
    .play = false, .pause = false, .stop = false, .programBox = false};
constexpr ShowListRequests::ProgramControls kShowListFree{
    .play = true, .pause = false, .stop = false, .programBox = true};

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace

DmxRecorder::DmxRecorder(const RecorderLinks& links) : links_(links), timed_(0) {
  if (!links_.wallClock) links_.wallClock = [] { return std::time(nullptr); };
  timed_ = TimedRecording(NowSecondsOfDay());
  links_.clock.SetRecorderTick([this] { return Tick(); });
}

int DmxRecorder::NowSecondsOfDay() const {
  const std::tm local = LocalTime(links_.wallClock());
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

bool DmxRecorder::SetFrameRate(int rate) {
  if (state_ != State::kIdle) return false;
  if (std::find(kRecordFrameRates.begin(), kRecordFrameRates.end(), rate) == kRecordFrameRates.end())
    return false;
  frameRate_ = rate;
  return true;
}

bool DmxRecorder::RefuseWhileRecording() {
  if (state_ == State::kIdle) return false;
  links_.port.Message(kRecordingNoChanges, "");
  return true;
}

bool DmxRecorder::SetUniverseCount(int count) {
  if (count < 1 || count > kDrdMaxUniverses || RefuseWhileRecording()) return false;
  universeCount_ = count;
  return true;
}

bool DmxRecorder::SetNewFormat(bool on) {
  if (RefuseWhileRecording()) return false;
  newFormat_ = on;
  return true;
}

void DmxRecorder::SetTimedRecordingToNow() {
  if (!timed_.armed()) timed_ = TimedRecording(NowSecondsOfDay());
}

void DmxRecorder::SetMusicNumber(int number) {
  musicNumber_ = std::clamp(number, 1, kMusicNumbers);
}

std::string DmxRecorder::StartCaption() const {
  switch (state_) {
    case State::kRecording:
      return "暂停录制";
    case State::kPaused:
      return "继续录制";
    case State::kIdle:
      break;
  }
  return recordedOnce_ ? "录制" : "开始录制";
}

void DmxRecorder::StartButton() {
  switch (state_) {
    case State::kIdle:
      Start();
      break;
    case State::kRecording:
      Pause();
      break;
    case State::kPaused:
      Resume();
      break;
  }
}

std::filesystem::path DmxRecorder::NewFilePath() const {
  const std::tm local = LocalTime(links_.wallClock());
  char name[64];
  std::strftime(name, sizeof name, "%Y%m%d-%H_%M_%S.drd", &local);
  return links_.programFolder / kChasesFolder / name;
}

void DmxRecorder::Start() {
  // The one clock cannot record while it plays a recording.
  if (links_.clock.PlayerActive()) {
    links_.port.Message(kStopPlayerFirst, "");
    return;
  }
  const std::filesystem::path path = NewFilePath();
  const std::uint16_t period = FramePeriodMs();
  // The file first: a recording that cannot be written starts no music and locks no show list.
  if (const Status created = writer_.Start(path, period, universeCount_, newFormat_); !created.ok()) {
    links_.port.Message(kCannotCreate + path.string() + "\n" + created.message(), "");
    return;
  }
  path_ = path;
  sampleInput_ = links_.modes.inputMode.load();
  recordingUniverses_ = universeCount_;
  periodMs_.store(period);
  frames_.store(0);
  endedByTick_ = false;
  recordingMusic_ = musicNumber_;
  links_.showList.StartMusic(recordingMusic_);
  links_.showList.SetProgramControls(kShowListLocked);
  state_ = State::kRecording;
  links_.clock.Run(RecPlayDirection::kRecording, period);
}

void DmxRecorder::Pause() {
  links_.showList.PauseMusic(recordingMusic_);
  links_.showList.SetProgramControls(kShowListLocked);
  links_.clock.Pause();
  state_ = State::kPaused;
}

void DmxRecorder::Resume() {
  links_.showList.StartMusic(recordingMusic_);
  links_.showList.SetProgramControls(kShowListLocked);
  state_ = State::kRecording;
  links_.clock.Run(RecPlayDirection::kRecording, periodMs_.load());
}

void DmxRecorder::StopButton() {
  if (state_ == State::kIdle) return;
  links_.clock.Stop();
  Finish(writer_.Finish());
}

void DmxRecorder::Finish(const Status& written) {
  links_.clock.SetDirection(RecPlayDirection::kPlaying);
  if (!written.ok()) links_.port.Message(kWriteFailed + path_.string() + "\n" + written.message(), "");
  links_.showList.StopMusic(recordingMusic_);
  links_.showList.SetProgramControls(kShowListFree);
  links_.showList.SetProgramState(ShowListRequests::ProgramState::Stopped);
  timed_.Disarm();
  state_ = State::kIdle;
  recordedOnce_ = true;
}

std::uint64_t DmxRecorder::ElapsedMs() const {
  return std::uint64_t{frames_.load()} * periodMs_.load();
}

std::string DmxRecorder::ElapsedText() const {
  return FormatPlayTime(ElapsedMs());
}

void DmxRecorder::DisplayTick() {
  if (state_ == State::kRecording && links_.clock.runState() == RecPlayRunState::kIdle) {
    Status finished;
    {
      auto lock = links_.clock.TickLock();
      // A clock that never started (the timer refused it) leaves the file to finish here.
      finished = endedByTick_ ? tickFinish_ : writer_.Finish();
    }
    Finish(finished);
  }
  if (++displayTicks_ % kDisplayTicksPerClockRead != 0) return;
  const std::time_t now = links_.wallClock();
  if (now == shownSecond_) return;
  shownSecond_ = now;
  const int secondsOfDay = NowSecondsOfDay();
  clockText_ = FormatTimeOfDay(secondsOfDay);
  switch (timed_.Check(secondsOfDay)) {
    case TimedRecording::Due::kStart:
      StartButton();
      break;
    case TimedRecording::Due::kStop:
      StopButton();
      break;
    case TimedRecording::Due::kNothing:
      break;
  }
}

bool DmxRecorder::EndFromTick(Status finished) {
  tickFinish_ = std::move(finished);
  endedByTick_ = true;
  links_.clock.MarkIdleFromTick();
  return false;
}

bool DmxRecorder::Tick() {
  {
    std::lock_guard lock(links_.show.outputMutex);
    const UniverseBank& source = sampleInput_ ? links_.show.inputUniverses() : links_.show.outputUniverses();
    std::copy_n(source.begin(), recordingUniverses_, frame_.begin());
  }
  const DrdWriteResult written = writer_.WriteFrame(
      std::span<const DrdUniverse>(frame_.data(), static_cast<std::size_t>(recordingUniverses_)));
  if (written == DrdWriteResult::kError) {
    const std::string error = writer_.LastError();
    (void)writer_.Finish();  // keeps what the last checkpoint holds
    return EndFromTick(Error{error});
  }
  frames_.store(writer_.FrameCount());
  // The file holds its 144000 frames: the recording ends as the Stop button ends it.
  if (written == DrdWriteResult::kFull || writer_.IsFull()) return EndFromTick(writer_.Finish());
  return true;
}

}  // namespace tavir
