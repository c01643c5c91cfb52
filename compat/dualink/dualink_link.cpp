#include "compat/dualink/dualink_link.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "common/maker_identity.h"
#include "common/thread_priority.h"
#include "compat/shared_levels.h"
#include "driver/transport/box_place.h"

namespace tavir::compat {
namespace {

// Only the first two of the maker's manufacturer strings: the boxes the K8062 and DASHARD hosts
// were sold with.
constexpr std::array<std::string_view, 2> kAcceptedManufacturers = {kBoxManufacturers[0], kBoxManufacturers[1]};

constexpr int kStartWriteWaitMs = 80;
constexpr int kStartSettleMs = 10;
constexpr int kSliceWriteWaitMs = 50;
constexpr int kNoBoxSleepMs = 20;
constexpr int kErrorBackoffMs = 5;
constexpr int kUniverse0PaceMs = 2;
constexpr int kUniverse1PaceMs = 1;
constexpr std::uint32_t kWritesPerBreather = 12;
constexpr std::uint16_t kIdleLimit = 30;
// Lets a host's driver settle after the last report, as the K8062 hosts expect of StopDevice.
constexpr int kStopSettleMs = 170;

}  // namespace

DualinkLink::DualinkLink(Notifier& notifier) : notifier_(notifier), shared_(new SharedOutput) {}

DualinkLink::~DualinkLink() {
  Stop();
  if (!keepShared_) delete shared_;
}

int DualinkLink::SetChannelCount(int count) {
  resetCursor0_.store(true);
  if (count < kMinChannelCount || count > kMaxChannelCount) return 0;
  channelCount_.store(count);
  return count;
}

int DualinkLink::SetData(int channel, int level) {
  if (channel >= 1 && channel <= static_cast<int>(kDualinkChannels)) {
    StoreLevel(shared_->levels[static_cast<std::size_t>(channel - 1)], static_cast<std::uint8_t>(level & 0xFF));
  }
  StoreCounter(shared_->idleCount, 0);
  return channel;
}

void DualinkLink::Snapshot(std::span<std::uint8_t, kDualinkChannels> out) const {
  CopyLevelsOut(out, shared_->levels);
}

// ---- lifecycle ----------------------------------------------------------------------------------

bool DualinkLink::Start() {
  std::lock_guard life(lifecycleMutex_);
  StoreCounter(shared_->idleCount, kIdleAtStart);
  if (!running_) {
    {
      std::lock_guard lock(discoveryMutex_);
      backend_ = vxusbdmx::CreateBackendFromEnvironment();
    }
    stop_.store(false);
    // Zeroed here rather than on the new thread, so levels the host sets right after StartDevice stay.
    FillLevels(shared_->levels, 0);
    std::unique_ptr<vxusbdmx::PlugMonitor> monitor;
    {
      std::lock_guard lock(discoveryMutex_);
      monitor = backend_->CreateMonitor();
    }
    try {
      outputThread_ = std::thread([this] { OutputLoop(); });
      if (!watcher_.Start(std::move(monitor), PlugNews())) notifier_.Show("RegisterDevice失败!", "输出信息");
    } catch (const std::system_error&) {
      EndThreads();
      return false;
    }
    running_ = true;
  }
  return Discover();
}

void DualinkLink::Stop() {
  std::lock_guard life(lifecycleMutex_);
  if (!running_) return;
  StoreCounter(shared_->idleCount, kIdleAtStart);
  EndThreads();
  running_ = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(kStopSettleMs));
}

void DualinkLink::EndThreads() {
  stop_.store(true);
  watcher_.Stop();
  { std::lock_guard lock(pauseMutex_); }
  pauseCv_.notify_all();
  if (outputThread_.joinable()) outputThread_.join();
  Disconnect(nullptr);
  std::lock_guard lock(discoveryMutex_);
  backend_.reset();
}

void DualinkLink::Pause(int ms) {
  std::unique_lock lock(pauseMutex_);
  pauseCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

std::shared_ptr<vxusbdmx::Device> DualinkLink::CurrentDevice() {
  std::lock_guard lock(deviceMutex_);
  return device_;
}

void DualinkLink::Disconnect(const vxusbdmx::Device* onlyThis) {
  std::lock_guard lock(deviceMutex_);
  if (onlyThis != nullptr && device_.get() != onlyThis) return;
  connected_.store(false);
  if (onlyThis == nullptr) device_.reset();
}

// ---- discovery ----------------------------------------------------------------------------------

bool DualinkLink::IsAcceptedBox(const vxusbdmx::DeviceInfo& info, bool& endWalk) const {
  endWalk = false;
  if (info.vendorId != wire::kVendorId || info.productId != wire::kProductId) return false;
  // The first box with our ids and a foreign manufacturer string ends the walk, as in the driver.
  if (std::find(kAcceptedManufacturers.begin(), kAcceptedManufacturers.end(), info.manufacturer) ==
      kAcceptedManufacturers.end()) {
    endWalk = true;
    return false;
  }
  // Once a box was opened, only that box (same place, same serial) is taken again.
  if (!rememberedPlace_.empty()) {
    return vxusbdmx::PlaceOf(info) == rememberedPlace_ && info.serial == rememberedSerial_;
  }
  return true;
}

bool DualinkLink::Discover() {
  std::lock_guard lock(discoveryMutex_);
  connected_.store(false);
  if (!backend_) return false;
  try {
    auto list = backend_->Enumerate();
    if (!list) return false;
    for (const auto& info : *list) {
      bool endWalk = false;
      if (!IsAcceptedBox(info, endWalk)) {
        if (endWalk) break;
        continue;
      }
      std::shared_ptr<vxusbdmx::Device> opened = backend_->Open(info.path);
      if (!opened) break;
      if (rememberedPlace_.empty()) {
        rememberedPlace_ = vxusbdmx::PlaceOf(info);
        rememberedSerial_ = info.serial;
      }
      {
        std::lock_guard dev(deviceMutex_);
        device_ = std::move(opened);
        connected_.store(true);
      }
      break;
    }
    return true;
  } catch (const std::bad_alloc&) {
    notifier_.Show("内存不足! ", "输出信息");
    return false;
  }
}

vxusbdmx::PlugHandlers DualinkLink::PlugNews() {
  return {.rememberedPlace =
              [this] {
                std::lock_guard lock(discoveryMutex_);
                return rememberedPlace_;
              },
          .onNews = [this] { plugEvents_.fetch_add(1); },
          .discover = [this] { Discover(); },
          .disconnect = [this] { connected_.store(false); }};
}

// ---- output thread ------------------------------------------------------------------------------

void DualinkLink::OutputLoop() {
  RaiseThreadPriority();
  std::weak_ptr<vxusbdmx::Device> started;
  while (!stop_.load()) {
    // Every box this thread meets gets the output-mode command first: the thread usually starts
    // before discovery has opened the box, and a re-plugged box starts afresh.
    if (const auto device = CurrentDevice(); device && connected_.load() && started.lock() != device) {
      SendStart(*device);
      started = device;
    }
    const GetStatusFunction status = universe1Status_.load();
    const bool universe1 = status != nullptr && status() != 0;
    universe1Active_.store(universe1);
    // Odd steps, so the mask never repeats on consecutive passes; plug news stirs it further.
    frameMask_ = static_cast<std::uint16_t>(frameMask_ + 0x0135u + ((plugEvents_.load() & 0x3Fu) << 1));
    SendSlice(0, wire::cmd::kDmxUniverse0, kUniverse0PaceMs);
    if (universe1 && !stop_.load()) SendSlice(1, wire::cmd::kDmxUniverse1, kUniverse1PaceMs);
  }
}

void DualinkLink::SendStart(vxusbdmx::Device& device) {
  wire::Report report{};
  wire::WriteHeader(report, wire::cmd::kOutputMode, 0);
  device.Write(report, kStartWriteWaitMs);
  Pause(kStartSettleMs);
}

void DualinkLink::SendSlice(int universe, std::uint8_t command, int paceMs) {
  const auto index = static_cast<std::size_t>(universe);
  if (universe == 0 && resetCursor0_.exchange(false)) cursors_[0] = {};
  std::array<std::uint8_t, wire::kUniverseSize> levels;
  CopyLevelsOut(levels, std::span(shared_->levels).subspan(index * wire::kUniverseSize, wire::kUniverseSize));
  wire::BuildDmxSlice(reports_[index], command, levels, static_cast<std::size_t>(channelCount_.load()),
                      frameMask_, cursors_[index]);

  const auto device = CurrentDevice();
  if (!device || !connected_.load()) {
    Pause(kNoBoxSleepMs);
    return;
  }
  if (!device->Write(reports_[index], kSliceWriteWaitMs)) {
    if (device->IsGone()) Disconnect(device.get());
    Pause(kErrorBackoffMs);
    return;
  }
  Pace(paceMs);
}

void DualinkLink::Pace(int ms) {
  if (++writeCounter_ >= kWritesPerBreather) {
    writeCounter_ = 0;
    Pause(ms);
    return;
  }
  if (LoadCounter(shared_->idleCount) < kIdleLimit) {
    RaiseCounterBelow(shared_->idleCount, kIdleLimit);
  } else {
    Pause(ms);
  }
}

}  // namespace tavir::compat
