#pragma once

// Everything one loaded Dualink holds: the link, the Sidecar binding, the recorder and its window.
// Created when the library is loaded, ended when it is unloaded or the host exits.

#include <filesystem>
#include <mutex>

#include "compat/dualink/dualink_link.h"
#include "compat/dualink/frame_clock.h"
#include "compat/dualink/recorder.h"
#include "compat/dualink/recorder_window.h"
#include "compat/dualink/sidecar_binding.h"

namespace tavir::compat {

class DualinkLibrary {
 public:
  // Reads (or creates) RecordConfig.ini in `folder`, where recordings go too; with `withWindow` the
  // recorder window comes up when a display is there.
  DualinkLibrary(const std::filesystem::path& folder, bool withWindow);
  ~DualinkLibrary();
  DualinkLibrary(const DualinkLibrary&) = delete;
  DualinkLibrary& operator=(const DualinkLibrary&) = delete;

  int SetChannelCount(int count) { return link_.SetChannelCount(count); }
  int SetData(int channel, int level) { return link_.SetData(channel, level); }
  int StartDevice();
  void StopDevice();
  int DisplayDllVerAbout();

  // F11 and F12 from the recorder window; they act only while a box is connected.
  void OnKey(RecorderKey key);

  DualinkLink& Link() { return link_; }
  Recorder& RecorderOf() { return recorder_; }

 private:
  std::mutex hostMutex_;  // the host's StartDevice and StopDevice, one at a time
  RecorderWindow window_;
  DualinkLink link_;
  SidecarBinding sidecar_;
  ThreadFrameClock clock_;
  Recorder recorder_;
};

}  // namespace tavir::compat
