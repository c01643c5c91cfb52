#include "console/core/interface/status_poll.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/ansi_codec.h"
#include "console/core/interface/box_identity_strings.h"

namespace tavir {
namespace {

constexpr std::string_view kTwoUniverseModel = "HALDOR-1024";
constexpr std::string_view kKnownModels[] = {"Vx-USBDMX", "HALDOR"};
constexpr const char* kArtNetConnected = "Art-Net设备已连接!";
constexpr const char* kNoDevice = "未找到USB-NET-DMX512 !";
// A serial shorter than this is not worth showing: the status box keeps its text.
constexpr std::size_t kShortestShownSerial = 6;

}  // namespace

bool IsKnownModel(const std::string& product) {
  return std::any_of(std::begin(kKnownModels), std::end(kKnownModels),
                     [&](std::string_view model) { return StartsWithNoCase(product, model); });
}

int UniversesOfModel(const std::string& product) { return StartsWithNoCase(product, kTwoUniverseModel) ? 2 : 1; }

std::string StatusText(const BoxIdentity& box, std::time_t connectedAt) {
  const int version = box.version < 0 ? 0 : box.version;
  std::tm local{};
  localtime_r(&connectedAt, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return "型号:" + box.product + " V" + std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF) +
         "\r\nSN:" + box.serial + "\r\n (" + when + ")";
}

StatusPoll::StatusPoll(InterfaceStatus& status, ShowData& show, DmxDevice& device, WallClock wallClock)
    : status_(status), show_(show), device_(device), wallClock_(std::move(wallClock)) {
  if (!wallClock_) wallClock_ = [] { return std::time(nullptr); };
}

void StatusPoll::ShowStatus(const std::string& text) {
  statusText_ = text;
  if (events_) events_->StatusTextChanged(text);
}

void StatusPoll::ShowIcon(bool connected) {
  iconConnected_ = connected;
  if (events_) events_->ConnectionIconChanged(connected);
}

void StatusPoll::Tick(bool windowMinimised) {
  if (!firstTickDone_) {
    firstTickDone_ = true;
    if (firstTick_) firstTick_();
  }
  const bool connected = device_.GetUsbStatus() == 1;
  status_.usbConnected.store(connected);
  status_.windowMinimised.store(windowMinimised);
  // Only a USB plug or unplug (and the first tick) identifies again: a network box found later shows
  // itself through the network engine.
  if (connected == previousConnected_ && shownOnce_) return;
  shownOnce_ = true;
  previousConnected_ = connected;
  if (connected) {
    Identify();
  } else if (status_.artNetConnected.load()) {
    ShowStatus(kArtNetConnected);
    show_.universeCount.store(2);
    ShowIcon(true);
    status_.knownModel.store(true);
  } else {
    ShowStatus(kNoDevice);
    ShowIcon(false);
    status_.knownModel.store(false);
  }
}

void StatusPoll::Identify() {
  BoxIdentity box;
  // The box's strings are GBK bytes; the model prefixes are ASCII, so either form decides the model.
  box.product = AnsiToUtf8(ReadIdentityString(device_, hard_command::kProductString));
  if (UniversesOfModel(box.product) == 2) {
    show_.universeCount.store(2);
    std::array<std::uint8_t, kHardCommandBufferSize> unused{};
    device_.HardCommand(unused.data(), 1, hard_command::kEnableUniverse);
  } else {
    show_.universeCount.store(1);
  }
  status_.knownModel.store(IsKnownModel(box.product));
  std::array<std::uint8_t, kHardCommandBufferSize> unused{};
  box.version = device_.HardCommand(unused.data(), 0, hard_command::kVersion);
  const std::string serial = ReadIdentityString(device_, hard_command::kSerialString);
  box.serial = AnsiToUtf8(serial);
  const std::string text = StatusText(box, wallClock_());
  ShowIcon(true);
  if (serial.size() >= kShortestShownSerial) ShowStatus(text);
}

}  // namespace tavir
