#include "console/core/interface/work_mode.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace tavir {
namespace {

constexpr const char* kCaption = "TAVIR";
constexpr const char* kNoOutputDevice = "未找到USB-DMX512或Art-Net网络设备 !";
constexpr const char* kNoInputDevice = "未找到USB-NET-DMX512设备 !";
constexpr const char* kAskOutputMode = "你要设置软件或USB-DMX512 为DMX512控台输出模式 ？";
constexpr const char* kAskInputMode =
    "你要设置软件和USB-DMX512 为接收外部控台DMX输入模式 ？网络版要开网络功能";
constexpr std::uint32_t kModeSettleMs = 100;
constexpr std::uint32_t kCommandModeSettleMs = 400;

}  // namespace

WorkModeCommands::WorkModeCommands(InterfaceStatus& status, ConsoleModes& modes, ShowData& show,
                                   DmxDevice& device, PlaybackEngine& engine, OperatorPort& port, Sleep sleep)
    : status_(status),
      modes_(modes),
      show_(show),
      device_(device),
      engine_(engine),
      port_(port),
      sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

bool WorkModeCommands::AnyDevice() const {
  return status_.usbConnected.load() || status_.artNetConnected.load();
}

void WorkModeCommands::OutputModeCommand() {
  if (!AnyDevice()) {
    port_.Message(kNoOutputDevice, kCaption);
    return;
  }
  if (!port_.Ask(kAskOutputMode, "")) return;
  engine_.Stop();
  modes_.inputMode.store(false);
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  device_.HardCommand(buffer.data(), 0, hard_command::kOutputMode);
  if (events_) {
    events_->ModeLabelChanged(WorkModeLabel(false));
    events_->RepaintWindow();
  }
  sleep_(kModeSettleMs);
  if (events_) events_->RefreshFaders();
}

void WorkModeCommands::InputModeCommand() {
  if (!AnyDevice()) {
    port_.Message(kNoInputDevice, kCaption);
    return;
  }
  if (!port_.Ask(kAskInputMode, "")) return;
  engine_.Stop();
  modes_.inputMode.store(true);
  std::array<std::uint8_t, kHardCommandBufferSize + kChannelsPerUniverse> buffer{};
  device_.HardCommand(buffer.data(), 0, hard_command::kInputMode);
  if (events_) {
    events_->ModeLabelChanged(WorkModeLabel(true));
    events_->RepaintWindow();
  }
  sleep_(kModeSettleMs);
  UniverseBuffer received0{};
  UniverseBuffer received1{};
  device_.HardCommand(buffer.data(), 0, hard_command::kReceivedUniverse0);
  std::copy_n(buffer.begin(), kChannelsPerUniverse, received0.begin());
  device_.HardCommand(buffer.data(), 0, hard_command::kReceivedUniverse1);
  std::copy_n(buffer.begin(), kChannelsPerUniverse, received1.begin());
  {
    std::lock_guard lock(show_.outputMutex);
    show_.inputUniverses()[0] = received0;
    show_.inputUniverses()[1] = received1;
  }
  if (events_) events_->RefreshFadersFromInput();
}

void WorkModeCommands::UsbWatchdogCommand(bool win8Mode) {
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  device_.HardCommand(buffer.data(), 0, hard_command::kEnterCommandMode);
  sleep_(kCommandModeSettleMs);
  device_.HardCommand(buffer.data(), 0, win8Mode ? hard_command::kWatchdogWin8 : hard_command::kWatchdogOn);
  sleep_(kModeSettleMs);
  device_.HardCommand(buffer.data(), 0, hard_command::kLeaveCommandMode);
}

const char* WorkModeLabel(bool inputMode) {
  return inputMode ? "DMX-->IN模式!" : "DMX-->OUT模式!";
}

}  // namespace tavir
