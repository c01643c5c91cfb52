/*
 * Finds and loads the visualiser shared library, switches its feed on and off from the window's
 * thread, and runs a feeder thread that copies universe levels into it.
 * VisualiserLibraryCandidates builds the search list. Load tries each entry with dlopen and keeps
 * the first that exports all four entry points. ToggleFeed loads on demand before calling the
 * start or command function. Every call into the library happens under callMutex_, so a
 * WriteUniverse from the feeder thread never overlaps a start or stop. VisualiserFeed::Run loops
 * over FeedOnce, whose return value sets the sleep, until Stop sets stopping_ and wakes it.
 */
#include "console/core/visualiser/visualiser_bridge.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>

#include "console/core/base/setting_keys.h"

namespace tavir {
namespace {

constexpr const char* kCopyConsoleToVisualiser = "请把本控台程序复制到3D模拟软件的安装文件夹中再运行！";
constexpr const char* kVisualiserDidNotStart =
    "3D模拟未能启动：请把本控台文件夹中的所有文件复制到3D模拟软件的文件夹中。3D功能仅供测试使用！";
constexpr const char* kLookedAt = "已查找：";
constexpr const char* kIncompleteLibrary = "缺少所需的函数";
// A pass runs about every 30 ms while feeding; while the feed is off it polls every 100 ms, so
// switching the feed on is noticed within that time.
constexpr std::uint32_t kFeedPeriodMs = 30;
constexpr std::uint32_t kFeedOffPollMs = 100;

}  // namespace

std::vector<std::string> VisualiserLibraryCandidates(const std::filesystem::path& programFolder) {
  std::vector<std::string> candidates;
  std::error_code ec;
  // When /proc/self/exe cannot be read, the candidate beside the program is skipped, leaving only
  // the folder and bare-name entries.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) candidates.push_back((program.parent_path() / VisualiserBridge::kLibraryName).string());
  const std::string inFolder =
      (std::filesystem::absolute(programFolder, ec) / VisualiserBridge::kLibraryName).string();
  // When the program runs from the working folder both paths are equal and only one entry is kept,
  // so the failure list names each place once.
  if (std::find(candidates.begin(), candidates.end(), inFolder) == candidates.end())
    candidates.push_back(inFolder);
  // The bare name comes last so that dlopen falls back to its own library search path.
  candidates.push_back(VisualiserBridge::kLibraryName);
  return candidates;
}

VisualiserBridge::VisualiserBridge(OperatorPort& port, ProfileFile& settings,
                                   std::vector<std::string> libraryCandidates)
    : port_(port), settings_(settings), libraryCandidates_(std::move(libraryCandidates)) {}

VisualiserBridge::VisualiserBridge(OperatorPort& port, ProfileFile& settings, std::string libraryName)
    : VisualiserBridge(port, settings, std::vector<std::string>{std::move(libraryName)}) {}

VisualiserBridge::~VisualiserBridge() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool VisualiserBridge::Load() {
  loadFailures_.clear();
  for (const std::string& candidate : libraryCandidates_) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
    // here rather than at its first call.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror is read right after the failed dlopen, so the reason recorded belongs to this
      // candidate.
      const char* why = dlerror();
      loadFailures_.push_back(candidate + ": " + (why != nullptr ? why : "not found"));
      continue;
    }
    auto start = reinterpret_cast<StartFn>(dlsym(handle, "DasMevStart"));
    auto writeDmx = reinterpret_cast<WriteDmxFn>(dlsym(handle, "DasMevWriteDmx"));
    auto command = reinterpret_cast<CommandFn>(dlsym(handle, "DasMevCommand"));
    // Looked up only: a library without it is not the visualiser we know.
    void* fixtureParam = dlsym(handle, "DasMevGetFixtureParam");
    // A rejected library is closed before the next candidate is tried, so at most one handle stays
    // open.
    if (start == nullptr || writeDmx == nullptr || command == nullptr || fixtureParam == nullptr) {
      dlclose(handle);
      loadFailures_.push_back(candidate + ": " + kIncompleteLibrary);
      continue;
    }
    // The handle and pointers are set under the call mutex, so WriteUniverse on the feeder thread
    // never sees them half set.
    std::lock_guard lock(callMutex_);
    handle_ = handle;
    start_ = start;
    writeDmx_ = writeDmx;
    command_ = command;
    return true;
  }
  return false;
}

std::string VisualiserBridge::NotLoadedMessage() const {
  std::string message = kCopyConsoleToVisualiser;
  message += "\n\n";
  message += kLookedAt;
  for (const std::string& failure : loadFailures_) message += "\n" + failure;
  return message;
}

void VisualiserBridge::SetFeed(bool on) {
  feedOn_.store(on);
  if (events_) events_->VisualiserFeedChanged(on);
}

void VisualiserBridge::ToggleFeed() {
  // Load runs only while no handle is held, so a failed attempt is retried on each press and its
  // failure list is rebuilt.
  if (handle_ == nullptr && !Load()) {
    port_.Message(NotLoadedMessage(), "");
    return;
  }
  if (feedOn_.load()) {
    {
      std::lock_guard lock(callMutex_);
      // Clearing the flag inside the lock means a WriteUniverse waiting on the mutex finds the
      // feed off and writes nothing after the stop command.
      feedOn_.store(false);
      command_(0, 0);
    }
    SetFeed(false);
    return;
  }
  const std::string access =
      settings_.ReadString(kSetupSection, kVisualiserAccessKey, kVisualiserAccessDefault);
  int started = 0;
  {
    std::lock_guard lock(callMutex_);
    // A zero result from the start call counts as not started.
    started = start_(kDeviceName, access.c_str());
  }
  SetFeed(started != 0);
  if (started == 0) port_.Message(kVisualiserDidNotStart, "");
}

void VisualiserBridge::WriteUniverse(int index, const UniverseBuffer& levels) {
  std::lock_guard lock(callMutex_);
  // writeDmx_ is checked as well as the flag because the feeder may run before any library is
  // loaded.
  if (feedOn_.load() && writeDmx_ != nullptr) writeDmx_(index, levels.data());
}

void VisualiserBridge::Shutdown() {
  std::lock_guard lock(callMutex_);
  // exchange clears the flag and reports whether it was set in one step, so the stop command is
  // sent at most once even if Shutdown runs twice.
  if (!feedOn_.exchange(false)) return;
  command_(0, 0);
}

VisualiserFeed::VisualiserFeed(VisualiserBridge& bridge, ShowData& show, ConsoleModes& modes,
                               OutputPump& pump, int instanceNumber)
    : bridge_(bridge), show_(show), modes_(modes), pump_(pump), instanceNumber_(instanceNumber) {}

VisualiserFeed::~VisualiserFeed() {
  Stop();
}

void VisualiserFeed::Start() {
  // A second Start while the thread runs does nothing.
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void VisualiserFeed::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  thread_.join();
}

std::uint32_t VisualiserFeed::FeedOnce() {
  if (!bridge_.feedOn()) return kFeedOffPollMs;
  // Value-initialised to zero, so during a blackout all-zero levels are sent.
  std::array<UniverseBuffer, kSceneUniverses> source{};
  if (modes_.inputMode.load()) {
    std::lock_guard lock(show_.outputMutex);
    std::copy_n(show_.inputUniverses().begin(), kSceneUniverses, source.begin());
  } else if (!pump_.blackout()) {
    std::lock_guard lock(show_.outputMutex);
    std::copy_n(show_.outputUniverses().begin(), kSceneUniverses, source.begin());
  }  // during a blackout the visualiser sees what the box gets: nothing
  // Indices come from the 1-based instance number: instance 1 writes index 0, and also index 1
  // when two universes are in use.
  bridge_.WriteUniverse(instanceNumber_ - 1, source[0]);
  if (show_.universeCount.load() == 2) bridge_.WriteUniverse(instanceNumber_, source[1]);
  return kFeedPeriodMs;
}

void VisualiserFeed::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The mutex is released during the pass so Stop can set stopping_ without waiting for a write
    // into the library.
    lock.unlock();
    const std::uint32_t sleepMs = FeedOnce();
    lock.lock();
    // The predicate returns at once if Stop set the flag before the wait began, so a notify is
    // never missed.
    stopSignal_.wait_for(lock, std::chrono::milliseconds(sleepMs), [this] { return stopping_; });
  }
}

}  // namespace tavir
