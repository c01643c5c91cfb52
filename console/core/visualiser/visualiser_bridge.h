#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/output/output_pump.h"
#include "console/core/show/show_data.h"

namespace tavir {

// Where the visualiser library is looked for, in order: beside the running program, in the working
// folder, then by name on the usual library path.
std::vector<std::string> VisualiserLibraryCandidates(const std::filesystem::path& programFolder);

// The link to an outside 3D stage visualiser that comes as a shared library, loaded on first use
// from the first of its candidate places that holds a complete one. Calls into the library are serialised:
// the window's thread switches the feed, the feeder thread passes the levels.
class VisualiserBridge {
 public:
  static constexpr const char* kLibraryName = "libMEVP.so";
  static constexpr const char* kDeviceName = "USB-DMX512";

  VisualiserBridge(OperatorPort& port, ProfileFile& settings, std::vector<std::string> libraryCandidates);
  VisualiserBridge(OperatorPort& port, ProfileFile& settings, std::string libraryName = kLibraryName);
  ~VisualiserBridge();
  VisualiserBridge(const VisualiserBridge&) = delete;
  VisualiserBridge& operator=(const VisualiserBridge&) = delete;

  void SetEvents(ConsoleEvents* events) { events_ = events; }

  // Button " 3D模拟": loads the library when needed, then switches the feed on or off.
  void ToggleFeed();
  bool feedOn() const { return feedOn_.load(); }
  bool loaded() const { return handle_ != nullptr; }
  // Passes one universe to the visualiser while the feed is on.
  void WriteUniverse(int index, const UniverseBuffer& levels);
  // At exit: stops the feed when it is on.
  void Shutdown();

 private:
  using StartFn = int (*)(const char*, const char*);
  using WriteDmxFn = int (*)(int, const std::uint8_t*);
  using CommandFn = int (*)(int, int);

  bool Load();
  // The message for a library that could not be loaded, with the places looked at and why.
  std::string NotLoadedMessage() const;
  void SetFeed(bool on);

  OperatorPort& port_;
  ProfileFile& settings_;
  std::vector<std::string> libraryCandidates_;
  std::vector<std::string> loadFailures_;
  ConsoleEvents* events_ = nullptr;
  std::mutex callMutex_;
  void* handle_ = nullptr;
  StartFn start_ = nullptr;
  WriteDmxFn writeDmx_ = nullptr;
  CommandFn command_ = nullptr;
  std::atomic<bool> feedOn_{false};
};

// The feeder thread: every 30 ms while the feed is on, the universes the visualiser should show
// (input universes in DMX input mode, nothing during a blackout, otherwise the output universes
// without the master); every 100 ms it looks again while the feed is off.
class VisualiserFeed {
 public:
  VisualiserFeed(VisualiserBridge& bridge, ShowData& show, ConsoleModes& modes, OutputPump& pump,
                 int instanceNumber);
  ~VisualiserFeed();
  VisualiserFeed(const VisualiserFeed&) = delete;
  VisualiserFeed& operator=(const VisualiserFeed&) = delete;

  void Start();
  void Stop();
  // One pass; returns the milliseconds to sleep before the next.
  std::uint32_t FeedOnce();

 private:
  void Run();

  VisualiserBridge& bridge_;
  ShowData& show_;
  ConsoleModes& modes_;
  OutputPump& pump_;
  int instanceNumber_;
  std::mutex mutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavir
