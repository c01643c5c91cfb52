// The link's lifecycle: opening and closing the threads, finding the box and following plug events.
// The output thread is in link_output.cpp, the input thread in link_input.cpp, the caller-set
// universes in link_universes.cpp and the hard commands in link_commands.cpp.

#include "driver/link_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "common/ansi_codec.h"
#include "common/maker_identity.h"
#include "driver/transport/box_place.h"

namespace tavir::vxusbdmx {
namespace {

constexpr std::size_t kMaxIdentityText = 255;

// Callers get the box's strings in ANSI behind a one-byte length; a longer one is dropped, not cut.
std::string ToAnsiField(const std::string& utf8) {
  std::string ansi = Utf8ToAnsi(utf8);
  if (ansi.size() > kMaxIdentityText) return {};
  return ansi;
}

bool IsMakerManufacturer(const std::string& ansi) {
  return std::any_of(kBoxManufacturers.begin(), kBoxManufacturers.end(),
                     [&](std::string_view known) { return ansi == known; });
}

}  // namespace

void ShowMessage(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
}

LinkState& Link() {
  static LinkState state;
  return state;
}

LinkState::LinkState() = default;

LinkState::~LinkState() {
  Close();
}

void LinkState::Wake() {
  { std::lock_guard lock(wakeMutex_); }
  wakeCv_.notify_all();
}

void LinkState::Pause(int ms) {
  std::unique_lock lock(wakeMutex_);
  wakeCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load() != 0; });
}

std::shared_ptr<Device> LinkState::CurrentDevice() {
  std::lock_guard lock(deviceMutex_);
  return device_;
}

void LinkState::DisconnectIfCurrent(const Device* device) {
  {
    std::lock_guard lock(deviceMutex_);
    if (device_.get() != device) return;
    connected_.store(0);
  }
  Wake();
}

// ---- lifecycle ----------------------------------------------------------------------------------

int LinkState::Open() {
  std::lock_guard life(lifecycleMutex_);
  idleCount_.store(0);
  if (!running_) {
    {
      std::lock_guard lock(discoveryMutex_);
      backend_ = CreateBackendFromEnvironment();
    }
    stop_.store(0);
    // The box is put into output mode first, whenever it is found.
    pendingCommand_ = 0;
    Send(wire::cmd::kOutputMode);
    std::unique_ptr<PlugMonitor> monitor;
    {
      std::lock_guard lock(discoveryMutex_);
      monitor = backend_->CreateMonitor();
    }
    try {
      outputThread_ = std::thread([this] { OutputLoop(); });
      inputThread_ = std::thread([this] { InputLoop(); });
      if (!watcher_.Start(std::move(monitor), PlugNews())) ShowMessage("RegisterDevice失败!", "输出信息");
    } catch (const std::system_error&) {
      StopThreads();
      return 0;
    }
    running_ = true;
  }
  return Discover() ? 1 : 0;
}

void LinkState::Close() {
  std::lock_guard life(lifecycleMutex_);
  if (!running_) return;
  StopThreads();
  running_ = false;
}

void LinkState::StopThreads() {
  stop_.store(1);
  watcher_.Stop();
  Wake();
  for (auto* t : {&outputThread_, &inputThread_}) {
    if (t->joinable()) t->join();
  }
  // Nothing is left for a next OpenDevice, and whoever waits on a command learns it was not sent.
  commands_.DropAll();
  {
    std::lock_guard lock(deviceMutex_);
    device_.reset();
  }
  connected_.store(0);
  {
    std::lock_guard lock(discoveryMutex_);
    backend_.reset();
  }
  stop_.store(0);
}

void LinkState::ResetForTesting() {
  Close();
  {
    std::lock_guard lock(universeMutex_);
    output_.fill(0);
  }
  {
    std::lock_guard lock(inputMutex_);
    input_.fill(0);
  }
  {
    std::lock_guard lock(reportMutex_);
    mainReport_.fill(0);
    secondReport_.fill(0);
  }
  {
    std::lock_guard lock(identityMutex_);
    identity_ = Identity{};
  }
  universe1Enabled_.store(0);
  pendingCommand_ = 0;
  outMode_.store(1);
  commandMode_.store(0);
  messageCounter_.store(0);
  idleCount_.store(0);
  pauseAfterNextWrite_.store(false);
  reply69Present_.store(0);
  clockReplyPresent_.store(0);
  replyA6Present_.store(0);
  inputComplete_.store(0);
  frameMask_ = 0;
  cursors_ = {};
  frameCounter_ = 0;
}

// ---- discovery ----------------------------------------------------------------------------------

bool LinkState::Discover() {
  std::lock_guard lock(discoveryMutex_);
  connected_.store(0);
  if (!backend_) return false;
  try {
    auto list = backend_->Enumerate();
    if (!list) return false;
    for (const auto& info : *list) {
      {
        std::lock_guard id(identityMutex_);
        identity_.devicePath = info.path;
      }
      if (info.vendorId != wire::kVendorId || info.productId != wire::kProductId) continue;
      const std::string manufacturer = ToAnsiField(info.manufacturer);
      {
        std::lock_guard id(identityMutex_);
        identity_.product = ToAnsiField(info.product);
        identity_.serial = ToAnsiField(info.serial);
        identity_.version = info.release;
        identity_.manufacturer = manufacturer;
      }
      // The first box with our ids decides: a foreign one ends the walk.
      if (!IsMakerManufacturer(manufacturer)) break;

      {
        std::lock_guard dev(deviceMutex_);
        device_.reset();
      }
      std::shared_ptr<Device> opened = backend_->Open(info.path);
      if (!opened) break;
      {
        std::lock_guard dev(deviceMutex_);
        device_ = std::move(opened);
      }
      {
        std::lock_guard id(identityMutex_);
        if (identity_.rememberedPlace.empty()) identity_.rememberedPlace = PlaceOf(info);
      }
      {
        std::lock_guard report(reportMutex_);
        mainReport_[0] = 0;
      }
      connected_.store(1);
      Wake();
      break;
    }
    return true;
  } catch (const std::bad_alloc&) {
    ShowMessage("内存不足! ", "输出信息");
    return false;
  }
}

PlugHandlers LinkState::PlugNews() {
  return {.rememberedPlace =
              [this] {
                std::lock_guard id(identityMutex_);
                return identity_.rememberedPlace;
              },
          .onNews = [this] { messageCounter_.fetch_add(1); },
          .discover = [this] { Discover(); },
          .disconnect =
              [this] {
                connected_.store(0);
                Wake();
              }};
}

}  // namespace tavir::vxusbdmx
