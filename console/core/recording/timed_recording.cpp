#include "console/core/recording/timed_recording.h"

#include "console/core/recording/rec_play_time.h"

namespace tavir {
namespace {

constexpr const char* kStopNotAfterStart = "停止时间，要大于启动时间！";
constexpr const char* kLongerThanAnHour = "录制时长，不能大于1小时！";
constexpr const char* kStartNotInFuture = "启动时间，必须大于当前时间！";

}  // namespace

void TimedRecording::SetStartTime(int secondsOfDay) {
  start_ = secondsOfDay;
  stop_ = secondsOfDay;
}

std::string TimedRecording::DurationText() const {
  return FormatDuration(DurationSeconds());
}

bool TimedRecording::Arm(int nowSecondsOfDay, OperatorPort& port) {
  const int duration = DurationSeconds();
  const char* refusal = nullptr;
  if (duration == 0) {
    refusal = kStopNotAfterStart;
  } else if (duration > kLongestSeconds) {
    refusal = kLongerThanAnHour;
  } else if (start_ <= nowSecondsOfDay) {
    refusal = kStartNotInFuture;
  }
  if (refusal != nullptr) {
    port.Message(refusal, "");
    armed_ = false;
    return false;
  }
  armed_ = true;
  return true;
}

TimedRecording::Due TimedRecording::Check(int nowSecondsOfDay) {
  if (!armed_) return Due::kNothing;
  if (nowSecondsOfDay == start_) return Due::kStart;
  if (nowSecondsOfDay == stop_) {
    armed_ = false;
    return Due::kStop;
  }
  return Due::kNothing;
}

}  // namespace tavir
