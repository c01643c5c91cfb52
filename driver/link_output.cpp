// The output thread: streams the universes to the box in slices and sends the queued commands.

#include <cstdint>
#include <span>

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

void LinkState::OutputLoop() {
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
      Pause(5);
      std::uint8_t command = pendingCommand_.load();
      if (command == kStreamNothing) {
        Pause(1);
        continue;
      }
      if (IsCommandModeCommand(command)) {
        BuildCommandHeader(command);
        if (!WriteMainReport(device.get(), kCommandWriteWait)) Pause(kErrorBackoffMs);
      }
      // Sent or not, the command is done with; one queued meanwhile stays.
      pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0);
      continue;
    }

    std::uint8_t command = pendingCommand_.load();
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
        if (!pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0)) continue;
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(kModeSettleMs);
        break;  // and once more below
      case wire::cmd::kInputMode:
        if (!pendingCommand_.compare_exchange_strong(command, kStreamNothing)) continue;
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(kModeSettleMs);
        // 0xDB goes out once: a command that came during the pause is the next pass's business.
        continue;
      case wire::cmd::kWirelessUpdate:
        BuildCommandHeader(command);
        WriteMainReport(device.get(), kCommandWriteWait);
        Pause(30);
        pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0);
        break;  // and once more below
      case wire::cmd::kSaveScene: {
        if (!pendingCommand_.compare_exchange_strong(command, wire::cmd::kDmxUniverse0)) continue;
        const std::uint16_t fade = sceneFade_.load();
        const std::uint16_t hold = sceneHold_.load();
        const std::uint8_t payload[] = {'S',
                                        'A',
                                        'V',
                                        'E',
                                        'D',
                                        'M',
                                        'X',
                                        static_cast<std::uint8_t>(fade & 0xFF),
                                        static_cast<std::uint8_t>(fade >> 8),
                                        static_cast<std::uint8_t>(hold & 0xFF),
                                        static_cast<std::uint8_t>(hold >> 8),
                                        sceneMode_.load()};
        {
          std::lock_guard report(reportMutex_);
          wire::WriteHeader(mainReport_, command, frameMask_);
          wire::WritePayload(mainReport_, payload);
        }
        // Out once, then the box gets its pause before streaming resumes.
        WriteMainReport(device.get(), kCommandWriteWait);
        if (pauseAfterNextWrite_.exchange(false)) Pause(1);
        Pause(kModeSettleMs);
        continue;
      }
      case wire::cmd::kD2:
        BuildCommandHeader(command);
        Pause(20);
        break;
      default:
        Pause(20);
        break;
    }

    if (stop_.load() != 0 || connected_.load() == 0) continue;
    // A pass that began with nothing to stream writes nothing, even when a command arrived during
    // its wait: the main report still holds the previous command, which must not go out again.
    if (command == kStreamNothing || pendingCommand_.load() == kStreamNothing) continue;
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
