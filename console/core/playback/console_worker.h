#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/output/dmx_device.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The console's worker thread: runs the playback engine while playing and, in DMX input mode,
// copies the universes the box received into the input universes. Grid commits are not its job:
// the grid's texts belong to the window's thread, which runs a requested commit itself
// (GridListener::CommitRequested).
class ConsoleWorker {
 public:
  ConsoleWorker(PlaybackEngine& engine, ShowData& show, ConsoleModes& modes, DmxDevice& device);
  ~ConsoleWorker();
  ConsoleWorker(const ConsoleWorker&) = delete;
  ConsoleWorker& operator=(const ConsoleWorker&) = delete;

  void SetEvents(ConsoleEvents* events) { events_ = events; }
  void Start();
  // Stops playback (so the engine returns) and joins the thread.
  void Stop();

  // One pass of the thread's loop; returns the milliseconds to sleep before the next.
  std::uint32_t Pass();

 private:
  void Run();

  PlaybackEngine& engine_;
  ShowData& show_;
  ConsoleModes& modes_;
  DmxDevice& device_;
  ConsoleEvents* events_ = nullptr;
  std::mutex mutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavir
