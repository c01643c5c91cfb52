#pragma once

// Dualink's DMX recorder: F11 starts, pauses and resumes a recording, F12 finishes it; each tick of
// the frame clock writes the output universes as they are into a ".drd" file.

#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "common/drd/drd_writer.h"
#include "compat/dualink/dualink_link.h"
#include "compat/dualink/frame_clock.h"
#include "compat/dualink/notifier.h"
#include "compat/dualink/record_config.h"

namespace tavir::compat {

enum class RecorderKey { kF11, kF12 };
enum class RecorderState { kStopped, kRecording, kPaused };

// "20240131-14_05_09-123.drd": the local date and time with milliseconds.
std::string RecordingFileName(std::chrono::system_clock::time_point when);

class Recorder {
 public:
  // Files go into `folder`; a relative folder is taken from the working folder of the moment.
  Recorder(RecordConfig config, std::filesystem::path folder, const FrameSource& source, FrameClock& clock,
           Notifier& notifier);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A key pressed in the recorder window; the caller has checked that a box is connected.
  void OnKey(RecorderKey key);
  // Finishes a running or paused recording, as F12 does; nothing when none is.
  void Finish();

  RecorderState State() const;
  const RecordConfig& Config() const { return config_; }
  // The file of the current or the last recording; empty before the first.
  std::filesystem::path LastFile() const;

 private:
  void StartRecording();
  // With the control lock held: ends a running or paused recording; false when there was none.
  bool FinishRecording();
  // The message of a key, shown when ReportOn is set.
  void ReportKey(std::string_view text, std::string_view caption);
  bool Tick();
  // With the state lock held.
  void FinishWriter();
  // With the state lock held: ends the recording from inside a tick.
  void FinishFromTick(std::string_view message);

  const RecordConfig config_;
  const std::filesystem::path folder_;
  const FrameSource& source_;
  FrameClock& clock_;
  Notifier& notifier_;

  // Serialises the keys, Finish and the host's StopDevice; never taken by a tick, so holding it while
  // the clock is stopped cannot deadlock.
  std::mutex controlMutex_;
  // Guards the state, the writer and the frame buffer, between the controls and the tick.
  mutable std::mutex stateMutex_;
  RecorderState state_ = RecorderState::kStopped;
  DrdWriter writer_;
  std::filesystem::path file_;
  std::array<std::uint8_t, kDualinkChannels> frame_{};
};

}  // namespace tavir::compat
