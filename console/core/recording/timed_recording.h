#pragma once

#include <string>

#include "common/operator_port.h"

namespace tavir {

// The recorder's "定时录制": a start and a stop time of day (seconds since midnight) and the
// "启动-->定时" switch that arms them.
class TimedRecording {
 public:
  static constexpr int kLongestSeconds = 3600;

  // Both times start at `nowSecondsOfDay`, as the pickers do when the dialog opens.
  explicit TimedRecording(int nowSecondsOfDay) : start_(nowSecondsOfDay), stop_(nowSecondsOfDay) {}

  // Moving the start moves the stop to the same time; the operator then sets the stop.
  void SetStartTime(int secondsOfDay);
  void SetStopTime(int secondsOfDay) { stop_ = secondsOfDay; }
  int startTime() const { return start_; }
  int stopTime() const { return stop_; }
  // Stop minus start, 0 when the stop is not later.
  int DurationSeconds() const { return stop_ > start_ ? stop_ - start_ : 0; }
  std::string DurationText() const;

  // "启动-->定时" switched on at `nowSecondsOfDay`: armed, or refused with a message (the switch then
  // goes off again). Returns whether it is armed.
  bool Arm(int nowSecondsOfDay, OperatorPort& port);
  void Disarm() { armed_ = false; }
  bool armed() const { return armed_; }

  enum class Due { kNothing, kStart, kStop };
  // What the time of day `nowSecondsOfDay` calls for while armed; reaching the stop disarms.
  Due Check(int nowSecondsOfDay);

 private:
  int start_;
  int stop_;
  bool armed_ = false;
};

}  // namespace tavir
