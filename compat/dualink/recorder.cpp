#include "compat/dualink/recorder.h"

#include <cstdio>
#include <ctime>

namespace tavir::compat {
namespace {

constexpr std::string_view kKeyCaption = "Record DMX File";
constexpr std::string_view kAutoStopCaption = "Record Dmx";
constexpr std::string_view kStopped = "已 停止录制(Stop Record)！";

}  // namespace

std::string RecordingFileName(std::chrono::system_clock::time_point when) {
  const auto sinceEpoch = when.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  const std::time_t time = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  ::localtime_r(&time, &local);
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d_%02d_%02d-%03d.drd", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
  return name;
}

Recorder::Recorder(RecordConfig config, std::filesystem::path folder, const FrameSource& source, FrameClock& clock,
                   Notifier& notifier)
    : config_(config), folder_(std::move(folder)), source_(source), clock_(clock), notifier_(notifier),
      writer_(kDrdCompatVariant) {}

Recorder::~Recorder() { Finish(); }

RecorderState Recorder::State() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

std::filesystem::path Recorder::LastFile() const {
  std::lock_guard lock(stateMutex_);
  return file_;
}

void Recorder::ReportKey(std::string_view text, std::string_view caption) {
  if (config_.reportOn) notifier_.Show(text, caption);
}

bool Recorder::FinishRecording() {
  std::unique_lock lock(stateMutex_);
  if (state_ == RecorderState::kStopped) return false;
  state_ = RecorderState::kStopped;
  lock.unlock();
  clock_.Stop();
  lock.lock();
  FinishWriter();
  return true;
}

void Recorder::OnKey(RecorderKey key) {
  std::lock_guard control(controlMutex_);
  if (key == RecorderKey::kF12) {
    // F12 says so even when nothing was being recorded.
    FinishRecording();
    ReportKey(kStopped, kKeyCaption);
    return;
  }
  RecorderState state;
  {
    std::lock_guard lock(stateMutex_);
    state = state_;
  }
  switch (state) {
    case RecorderState::kStopped:
      StartRecording();
      break;
    case RecorderState::kRecording: {
      {
        std::lock_guard lock(stateMutex_);
        // A tick may have ended the recording (capacity, RecordTime) since the state was read.
        if (state_ != RecorderState::kRecording) return;
        state_ = RecorderState::kPaused;
      }
      clock_.Stop();
      ReportKey("已 暂停录制(Pause Record)！", kKeyCaption);
      break;
    }
    case RecorderState::kPaused: {
      {
        std::lock_guard lock(stateMutex_);
        state_ = RecorderState::kRecording;
      }
      clock_.Start(config_.FramePeriodMs(), [this] { return Tick(); });
      ReportKey("继续 录制(Recording...)！", kKeyCaption);
      break;
    }
  }
}

void Recorder::Finish() {
  std::lock_guard control(controlMutex_);
  if (FinishRecording()) ReportKey(kStopped, kKeyCaption);
}

void Recorder::StartRecording() {
  {
    std::lock_guard lock(stateMutex_);
    const int universes = source_.Universe1Active() ? 2 : 1;
    file_ = folder_ / RecordingFileName(std::chrono::system_clock::now());
    const Status started = writer_.Start(file_, config_.FramePeriodMs(), universes, /*newFormat=*/false);
    if (!started) {
      // Nothing to record into: the recorder stays stopped and says why where a developer looks.
      std::fprintf(stderr, "Dualink: %s\n", writer_.LastError().c_str());
      return;
    }
    state_ = RecorderState::kRecording;
  }
  clock_.Start(config_.FramePeriodMs(), [this] { return Tick(); });
  ReportKey("已 开始录制(Start Recording...)！", kKeyCaption);
}

bool Recorder::Tick() {
  std::lock_guard lock(stateMutex_);
  if (state_ != RecorderState::kRecording) return false;
  source_.Snapshot(frame_);
  const std::uint8_t* universes[] = {frame_.data(), frame_.data() + wire::kUniverseSize};
  // Write errors are not reported while recording; the file keeps its last checkpoint.
  writer_.WriteFrame(std::span<const std::uint8_t* const>(universes));
  if (writer_.IsFull()) {
    FinishFromTick("停止录制(Stop)!");
    return false;
  }
  if (config_.recordTime > 0 && writer_.ElapsedMs() / 1000 >= static_cast<std::uint64_t>(config_.recordTime)) {
    FinishFromTick("定时停止录制(Timer to Stop)!");
    return false;
  }
  return true;
}

void Recorder::FinishWriter() {
  // The operator is not told of file errors; whoever runs the host sees them on standard error.
  if (const Status finished = writer_.Finish(); !finished) {
    std::fprintf(stderr, "Dualink: %s\n", writer_.LastError().c_str());
  }
}

void Recorder::FinishFromTick(std::string_view message) {
  state_ = RecorderState::kStopped;
  FinishWriter();
  // ReportOn silences the keys' messages only: a recording that ends by itself always says so.
  notifier_.Show(message, kAutoStopCaption);
}

}  // namespace tavir::compat
