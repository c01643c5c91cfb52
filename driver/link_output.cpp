// The output thread: streams the universes to the box in slices and sends the queued commands.

#include <cstdint>
#include <span>

#include "common/thread_name.h"
#include "common/thread_priority.h"
#include "driver/link_helpers.h"
#include "driver/link_state.h"

namespace tavir::vxusbdmx {
namespace {

constexpr std::uint8_t kStreamNothing = 0;
constexpr int kFramesPerBreather = 12;

// Waits on the previous write before the next (ms).
constexpr int kSliceWriteWait = 40;
constexpr int kCommandWriteWait = 100;
// Box-side settle times after mode and scene commands.
constexpr int kModeSettleMs = 600;
constexpr int kUpdateSettleMs = 30;

// Commands the output thread sends while in command mode.
bool IsCommandModeCommand(std::uint8_t command) {
  switch (command) {
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x6B:
    case 0x6C:
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0xA5:
    case 0xA6:
    case 0xAA:
    case 0xAB:
    case 0xAC:
    case 0xAF:
    case 0xB0:
    case 0xBF:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool LinkState::WriteReport(Device* device, const wire::Report& report, int timeoutMs) {
  if (device->Write(report, timeoutMs)) return true;
  if (device->IsGone()) DisconnectIfCurrent(device);
  return false;
}

void LinkState::BuildCommandHeader(std::uint8_t command) {
  std::lock_guard lock(reportMutex_);
  wire::WriteHeader(mainReport_, command, frameMask_);
}

bool LinkState::WriteMainReport(Device* device, int timeoutMs) {
  wire::Report copy;
  {
    std::lock_guard lock(reportMutex_);
    copy = mainReport_;
  }
  return WriteReport(device, copy, timeoutMs);
}

void LinkState::WriteCommand(const QueuedCommand& command) {
  std::lock_guard lock(reportMutex_);
  wire::WritePayload(mainReport_, command.Payload());
  wire::WriteHeader(mainReport_, command.command, frameMask_);
}

void LinkState::CommandModePass(Device* device) {
  // Sleeps until a command comes (or the mode ends), so a command goes out as soon as it is queued.
  WaitUntil([this] { return !commands_.Empty() || commandMode_.load() == 0 || connected_.load() == 0; },
            kLongWaitMs);
  if (commandMode_.load() == 0 || connected_.load() == 0) return;
  const auto taken = commands_.TakeFront();
  if (!taken) return;
  bool sent = false;
  // Mode, scene and stream commands have no place in command mode: they are dropped.
  if (IsCommandModeCommand(taken->command.command)) {
    WriteCommand(taken->command);
    sent = WriteMainReport(device, kCommandWriteWait);
    if (!sent) Pause(kErrorBackoffMs);
  }
  commands_.Settle(taken->ticket, sent);
}

std::uint8_t LinkState::TakeNormalModeCommand(Device* device, const CommandQueue::Taken& taken) {
  const std::uint8_t command = taken.command.command;
  const auto settle = [&](bool sent) { commands_.Settle(taken.ticket, sent); };
  switch (command) {
    case wire::cmd::kDmxUniverse0:
    case wire::cmd::kD2:
      pendingCommand_ = command;
      settle(true);
      return command;
    case wire::cmd::kOutputMode:
    case wire::cmd::kWirelessUpdate: {
      pendingCommand_ = wire::cmd::kDmxUniverse0;
      WriteCommand(taken.command);
      settle(WriteMainReport(device, kCommandWriteWait));
      Pause(command == wire::cmd::kOutputMode ? kModeSettleMs : kUpdateSettleMs);
      return command;  // and once more below
    }
    case wire::cmd::kInputMode:
      pendingCommand_ = kStreamNothing;
      WriteCommand(taken.command);
      settle(WriteMainReport(device, kCommandWriteWait));
      Pause(kModeSettleMs);
      return kStreamNothing;  // 0xDB goes out once
    case wire::cmd::kSaveScene:
      pendingCommand_ = wire::cmd::kDmxUniverse0;
      WriteCommand(taken.command);
      // Out once, then the box gets its pause before streaming resumes.
      settle(WriteMainReport(device, kCommandWriteWait));
      if (pauseAfterNextWrite_.exchange(false)) Pause(1);
      Pause(kModeSettleMs);
      return kStreamNothing;
    default:
      // A command-mode command outside command mode is dropped, not left to stop the stream.
      settle(false);
      return kStreamNothing;
  }
}

void LinkState::OutputLoop() {
  NameCurrentThread("vx-output");
  RaiseThreadPriority();
  while (stop_.load() == 0) {
    // Odd steps: the mask never repeats on consecutive passes.
    frameMask_ = static_cast<std::uint16_t>(frameMask_ + 0x0123u + ((messageCounter_.load() & 0x7Fu) << 1));

    if (connected_.load() == 0) {
      // Commands and cursors wait for the box instead of going out to nothing.
      WaitUntil([this] { return connected_.load() != 0; }, kLongWaitMs);
      continue;
    }
    const auto device = CurrentDevice();
    if (!device) {
      Pause(kErrorBackoffMs);
      continue;
    }

    if (commandMode_.load() != 0) {
      CommandModePass(device.get());
      continue;
    }

    std::uint8_t command = pendingCommand_;
    // A command is taken only once the box is connected: the device is opened a moment before, and a
    // command written into that moment (the output-mode command at start) would be lost.
    if (connected_.load() != 0) {
      if (const auto taken = commands_.TakeFront()) command = TakeNormalModeCommand(device.get(), *taken);
    }
    switch (command) {
      case wire::cmd::kDmxUniverse0: {
        if (universe1Enabled_.load() != 0) {
          wire::Report second;
          {
            std::lock_guard universes(universeMutex_);
            std::lock_guard report(reportMutex_);
            wire::BuildDmxSlice(secondReport_, wire::cmd::kDmxUniverse1,
                                std::span(output_).subspan(kUniverse, kUniverse), kUniverse, frameMask_,
                                cursors_[1]);
            second = secondReport_;
          }
          if (!WriteReport(device.get(), second, kSliceWriteWait)) Pause(kErrorBackoffMs);
        }
        std::lock_guard universes(universeMutex_);
        std::lock_guard report(reportMutex_);
        wire::BuildDmxSlice(mainReport_, wire::cmd::kDmxUniverse0, std::span(output_).first(kUniverse),
                            kUniverse, frameMask_, cursors_[0]);
        break;
      }
      case wire::cmd::kOutputMode:
      case wire::cmd::kWirelessUpdate:
        break;  // the command report goes out a second time below
      case wire::cmd::kD2:
        BuildCommandHeader(command);
        Pause(20);
        break;
      default:
        Pause(20);
        break;
    }

    if (stop_.load() != 0 || connected_.load() == 0) continue;
    // A pass with nothing to stream writes nothing: the main report still holds the last command,
    // which must not go out again.
    if (command == kStreamNothing) continue;
    if (!WriteMainReport(device.get(), kSliceWriteWait)) {
      Pause(kErrorBackoffMs);
      continue;
    }
    if (pauseAfterNextWrite_.exchange(false)) Pause(1);
    if (++frameCounter_ >= kFramesPerBreather) {
      frameCounter_ = 0;
      Pause(1);
    } else {
      std::uint16_t idle = idleCount_.load();
      if (idle < kIdleLimit) {
        idleCount_.compare_exchange_strong(idle, static_cast<std::uint16_t>(idle + 1));
      } else {
        Pause(2);
      }
    }
  }
}

}  // namespace tavir::vxusbdmx
