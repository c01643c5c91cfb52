#include "console/core/recording/recorded_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/drd/drd_write_lock.h"
#include "console/core/base/setting_keys.h"

namespace tavir {
namespace {

constexpr const char* kOpenFailedAtStart = "打开录制的程序失败！";
constexpr const char* kOpenFailed = "打开录制的程序失败！可能灯光文件被损坏 或被加密！或路径不对！";
constexpr const char* kStopProgramFirst = "请先停止播放*shw程序！";
constexpr const char* kStopRecorderFirst = "请先停止 录制程序!";
constexpr const char* kNoFile = "未打开灯光程序！";
constexpr const char* kNothingToPlay = "录制的程序没有帧，没有可播放的内容！";
constexpr const char* kFrameTooLarge = "输入的帧数过大！";
constexpr const char* kStillPlaying = "你还没 停止播放录制程序！";
constexpr const char* kNewFormatNotice = "新drd格式，支持SD卡脱机快进退！";
constexpr const char* kOldFormatNotice = "旧drd格式，不支持SD卡脱机快进退！";
constexpr const char* kRepairQuestion =
    "这个录制文件没有正常结束（录制中断了）。可以恢复到最后保存的 %u 帧，要恢复吗？";
constexpr const char* kRepairFailed = "无法恢复录制文件：";
constexpr const char* kStillBeingWritten = "这个录制文件还在录制中，不能恢复！请先停止录制。";
constexpr const char* kFileFilter = "录制的程序(*.drd)|*.drd||";
constexpr const char* kCaption = "TAVIR";

constexpr ShowListRequests::ProgramControls kShowListLocked{
    .play = false, .pause = false, .stop = false, .programBox = false};
constexpr ShowListRequests::ProgramControls kShowListFree{
    .play = true, .pause = false, .stop = false, .programBox = true};
// Paused: the show list may play its own program or stop; its program box stays locked.
constexpr ShowListRequests::ProgramControls kShowListPaused{
    .play = true, .pause = false, .stop = true, .programBox = false};

std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

RecordedPlayer::RecordedPlayer(const PlayerLinks& links) : links_(links) {
  if (!links_.monotonicMs) links_.monotonicMs = SteadyMs;
  links_.clock.SetPlayerTick([this] { return Tick(); });
}

// --- opening

void RecordedPlayer::OpenRemembered() {
  stopAtEnd_.store(links_.settings.ReadInt(kSetupSection, kPlayFileModeKey, 0) != 0);
  const std::string remembered = links_.settings.ReadString(kSetupSection, kRecordedFilePathKey, "");
  OpenFile(remembered, kOpenFailedAtStart);
}

void RecordedPlayer::OpenButton() {
  const auto chosen = links_.port.ChooseOpenFile(
      FileDialogRequest{kFileFilter, "打开录制的程序", links_.programFolder / kChasesFolder});
  if (!chosen) return;
  if (OpenFile(*chosen, kOpenFailed)) {
    (void)links_.settings.WriteString(kSetupSection, kRecordedFilePathKey, chosen->string());
  }
}

RecordedPlayer::Repair RecordedPlayer::OfferRepair(const std::filesystem::path& path) {
  const DrdProbe probe = ProbeDrd(path);
  // A recording under way looks cut short between the writer's checkpoints; cutting it would leave
  // the writer writing past a hole.
  if (probe.beingWritten) {
    links_.port.Message(kStillBeingWritten, kCaption);
    return Repair::kBeingWritten;
  }
  if (probe.result != DrdProbeResult::kCutRecording) return Repair::kNotRepaired;
  char question[256];
  std::snprintf(question, sizeof question, kRepairQuestion, static_cast<unsigned>(probe.frameCount));
  if (!links_.port.Ask(question, kCaption)) return Repair::kNotRepaired;
  if (const Status repaired = RepairDrd(path); !repaired.ok()) {
    // A writer may have taken the file while the question was open.
    if (IsDrdBeingWritten(path)) {
      links_.port.Message(kStillBeingWritten, kCaption);
      return Repair::kBeingWritten;
    }
    links_.port.Message(kRepairFailed + path.string() + "\n" + repaired.message(), kCaption);
    return Repair::kNotRepaired;
  }
  return Repair::kRepaired;
}

bool RecordedPlayer::OpenFile(const std::filesystem::path& path, const char* failureText) {
  // The tick reads the file the reader holds: playback ends before another file replaces it.
  if (state_ != State::kStopped) StopButton();
  DrdOpenResult result = DrdOpenResult::kCannotOpen;
  {
    auto lock = links_.clock.TickLock();
    result = path.empty() ? DrdOpenResult::kCannotOpen : reader_.Open(path);
  }
  const Repair repair = result == DrdOpenResult::kNotDrd ? OfferRepair(path) : Repair::kNotRepaired;
  if (repair == Repair::kRepaired) {
    auto lock = links_.clock.TickLock();
    result = reader_.Open(path);
  }
  if (result != DrdOpenResult::kOk) {
    open_ = false;
    // The operator has been told why already: the file is not damaged, only unfinished.
    if (repair != Repair::kBeingWritten) links_.port.Message(failureText, "");
    return false;
  }
  open_ = true;
  frameCount_ = reader_.FrameCount();
  periodMs_ = reader_.FramePeriodMs();
  frame_.store(0);
  universeCount_.store(reader_.UniverseCount());
  if (links_.universeCountChanged) links_.universeCountChanged(reader_.UniverseCount());
  info_.path = path;
  info_.totalMs = std::uint64_t{frameCount_} * periodMs_;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1fHz", periodMs_ == 0 ? 0.0 : 1000.0 / periodMs_);
  info_.frameRateText = rate;
  info_.universeCount = reader_.UniverseCount();
  info_.formatNotice = reader_.HasFrameTable() ? kNewFormatNotice : kOldFormatNotice;
  return true;
}

// --- playing

std::string RecordedPlayer::PlayCaption() const {
  switch (state_) {
    case State::kPlaying:
      return "暂停";
    case State::kPaused:
      return "继续播放";
    case State::kStopped:
      break;
  }
  return "播放";
}

void RecordedPlayer::SetStopAtEnd(bool stop) {
  stopAtEnd_.store(stop);
  (void)links_.settings.WriteString(kSetupSection, kPlayFileModeKey, stop ? "1" : "0");
}

void RecordedPlayer::SetMusicNumber(int number) {
  musicNumber_ = std::clamp(number, 1, 20);
}

void RecordedPlayer::PlayButton() {
  // The end-of-file stop stops the song chosen here, even if the box changes meanwhile.
  keptMusicNumber_.store(musicNumber_);
  if (!links_.modes.IsStopped()) {
    links_.port.Message(kStopProgramFirst, "");
    return;
  }
  if (!open_) {
    links_.port.Message(kNoFile, "");
    return;
  }
  if (state_ == State::kPlaying) {
    links_.showList.PauseMusic(musicNumber_);
    links_.showList.SetProgramControls(kShowListPaused);
    links_.showList.SetProgramState(ShowListRequests::ProgramState::Paused);
    links_.clock.Pause();
    frozenPlayTime_ = Now() - startTick_;
    state_ = State::kPaused;
    RefreshFaders();
    return;
  }
  if (frameCount_ == 0) {
    links_.port.Message(kNothingToPlay, "");
    return;
  }
  // The one clock cannot play while it records.
  if (links_.clock.RecorderActive()) {
    links_.port.Message(kStopRecorderFirst, "");
    return;
  }
  if (state_ == State::kPaused) {
    links_.showList.ResumeMusic(musicNumber_);
  } else {
    links_.showList.StartMusic(musicNumber_);
  }
  links_.showList.SetProgramControls(kShowListLocked);
  {
    auto lock = links_.clock.TickLock();
    if (reader_.CurrentFrame() >= frameCount_) reader_.Rewind();
  }
  endedByTick_.store(false);
  startTick_ = Now();
  state_ = State::kPlaying;
  links_.clock.Run(RecPlayDirection::kPlaying, periodMs_);
}

void RecordedPlayer::StopButton() {
  StopPlayback(true);
}

void RecordedPlayer::StopPlayback(bool tellShowList) {
  if (state_ != State::kStopped && tellShowList) {
    links_.showList.StopMusic(musicNumber_);
    links_.showList.SetProgramControls(kShowListFree);
    links_.showList.SetProgramState(ShowListRequests::ProgramState::Stopped);
  }
  if (state_ == State::kPlaying) frozenPlayTime_ = Now() - startTick_;
  // A stopped player leaves the clock alone: the recorder may be using it.
  if (state_ != State::kStopped) links_.clock.Stop();
  {
    auto lock = links_.clock.TickLock();
    reader_.Rewind();
  }
  frame_.store(0);
  state_ = State::kStopped;
  RefreshFaders();
}

void RecordedPlayer::DisplayTick() {
  if (state_ == State::kPlaying && endedByTick_.load() && links_.clock.runState() == RecPlayRunState::kIdle) {
    // The tick already told the show list, with the music number kept at Play.
    StopPlayback(false);
  }
}

std::uint64_t RecordedPlayer::ProgressMs() const {
  return std::uint64_t{frame_.load()} * periodMs_;
}

std::uint64_t RecordedPlayer::PlayTimeMs() const {
  return state_ == State::kPlaying ? Now() - startTick_ : frozenPlayTime_;
}

bool RecordedPlayer::CloseRequested() {
  if (state_ == State::kStopped) return false;
  links_.port.Message(kStillPlaying, kCaption);
  return true;
}

bool RecordedPlayer::Tick() {
  if (reader_.CurrentFrame() >= frameCount_) reader_.Rewind();
  if (reader_.ReadNextFrame({}) == DrdReadResult::kOk) SendLevels();
  std::uint32_t next = reader_.CurrentFrame();
  if (next >= frameCount_) {
    reader_.Rewind();
    next = 0;
    if (stopAtEnd_.load()) {
      frame_.store(0);
      endedByTick_.store(true);
      links_.clock.MarkIdleFromTick();
      const int music = keptMusicNumber_.load();
      links_.showList.StopMusic(music);
      links_.showList.SetProgramControls(kShowListFree);
      links_.showList.SetProgramState(ShowListRequests::ProgramState::Stopped);
      return false;
    }
  }
  frame_.store(next);
  return true;
}

// --- stepping

void RecordedPlayer::SendLevels() {
  const auto levels = reader_.Levels();
  {
    std::lock_guard lock(links_.show.outputMutex);
    std::copy(levels.begin(), levels.end(), links_.show.outputUniverses().begin());
  }
  links_.pump.SendOutput();
}

void RecordedPlayer::RefreshFaders() {
  if (links_.refreshFaders) links_.refreshFaders();
}

bool RecordedPlayer::RefuseWithoutFile() {
  if (open_) return false;
  links_.port.Message(kNoFile, "");
  return true;
}

void RecordedPlayer::SeekAndSend(std::uint64_t target, bool isTime) {
  if (reader_.Seek(target, isTime, {}) == DrdReadResult::kOk) SendLevels();
  frame_.store(reader_.CurrentFrame());
}

void RecordedPlayer::StepBack() {
  if (RefuseWithoutFile()) return;
  {
    auto lock = links_.clock.TickLock();
    const std::uint32_t frame = reader_.CurrentFrame();
    if (frame == 0 || frame > frameCount_) return;
    SeekAndSend(frame - 1, false);
  }
  RefreshFaders();
}

void RecordedPlayer::StepForward() {
  if (RefuseWithoutFile()) return;
  {
    auto lock = links_.clock.TickLock();
    const std::uint32_t frame = reader_.CurrentFrame();
    if (frameCount_ == 0 || frame >= frameCount_ - 1) return;
    SeekAndSend(frame + 1, false);
  }
  RefreshFaders();
}

void RecordedPlayer::Jump(const std::string& typed) {
  if (RefuseWithoutFile()) return;
  // A decimal number with its fraction dropped; a negative one is frame 0.
  const double number = std::atof(typed.c_str());
  const std::uint64_t frame = number > 0 ? static_cast<std::uint64_t>(number) : 0;
  if (frame >= frameCount_) {
    links_.port.Message(kFrameTooLarge, "");
    return;
  }
  {
    auto lock = links_.clock.TickLock();
    SeekAndSend(frame, false);
  }
  RefreshFaders();
}

void RecordedPlayer::SliderMoved(std::uint64_t positionMs) {
  if (!open_ || frameCount_ == 0 || state_ == State::kPlaying) return;
  {
    auto lock = links_.clock.TickLock();
    SeekAndSend(positionMs, true);
  }
  RefreshFaders();
}

}  // namespace tavir
