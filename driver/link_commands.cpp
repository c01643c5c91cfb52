// The hard commands: the numbered requests callers make of the box and of the link itself.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "common/maker_identity.h"
#include "driver/link_helpers.h"
#include "driver/link_state.h"

namespace tavir::vxusbdmx {
namespace {

constexpr std::size_t kMinIdentityText = 6;
constexpr int kMinVersion = 2;

constexpr std::uint8_t kClockTag[3] = {'R', 'T', 'C'};
constexpr std::uint8_t kSaveTag[7] = {'S', 'A', 'V', 'E', 'D', 'M', 'X'};
// How long leaving command mode lets the commands still queued go out first.
constexpr int kDrainWaitMs = 200;

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool LinkState::Send(std::uint8_t command, std::span<const std::uint8_t> payload, bool awaited) {
  QueuedCommand queued{command, {}, std::min(payload.size(), wire::kMaxPayload)};
  std::copy_n(payload.begin(), queued.payloadSize, queued.payload.begin());
  const auto ticket = commands_.Push(queued, awaited, std::chrono::milliseconds(kLongWaitMs));
  if (!ticket) return false;
  Wake();
  return awaited ? commands_.AwaitSent(*ticket, std::chrono::milliseconds(kLongWaitMs)) : true;
}

void LinkState::CopyReply(std::uint8_t* buffer, std::size_t count) {
  std::lock_guard lock(inputMutex_);
  std::copy_n(input_.begin(), count, buffer);
}

int LinkState::StringCommand(std::uint8_t* buffer, const std::string& text) {
  buffer[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), buffer + 1);
  const int length = static_cast<int>(text.size());
  return length < static_cast<int>(kMinIdentityText) ? -1 : length;
}

int LinkState::HardCommand(std::uint8_t* buffer, int param, int code) {
  constexpr int kNothing = 2;
  if (code == 1111) {
    if (buffer != nullptr) std::copy(kMakerIdentityDigits.begin(), kMakerIdentityDigits.end(), buffer);
    return kNothing;
  }
  if (connected_.load() == 0) return kNothing;

  // Commands the box takes in command mode: the caller learns whether the box was handed the report
  // (2), or whether it was dropped or never went out (0).
  auto boxCommand = [this](std::uint8_t command, std::span<const std::uint8_t> payload = {}) {
    return Send(command, payload, /*awaited=*/true) ? kNothing : 0;
  };
  auto complementPayload = [param, &boxCommand](std::uint8_t command) {
    const auto value = static_cast<std::uint8_t>(param & 0xFF);
    const std::uint8_t payload[] = {value, static_cast<std::uint8_t>(~value)};
    return boxCommand(command, payload);
  };
  auto clockPayload = [buffer, &boxCommand](std::size_t count, std::uint8_t command) {
    std::uint8_t payload[3 + 7] = {kClockTag[0], kClockTag[1], kClockTag[2]};
    std::copy_n(buffer, count, payload + 3);
    return boxCommand(command, std::span(payload, 3 + count));
  };
  // Codes that read or fill the caller's buffer do nothing without one.
  switch (code) {
    case 6:
    case 23:
    case 30:
    case 31:
    case 40:
    case 41:
    case 106:
    case 110:
    case 112:
    case 201:
    case 203:
    case 204:
    case 301:
    case 303:
      if (buffer == nullptr) return kNothing;
      break;
    default:
      break;
  }

  switch (code) {
    case 4:
      outMode_.store(1);
      Send(wire::cmd::kOutputMode);
      ResetIdle();
      Sleep(300);
      return 1;
    case 5:
      outMode_.store(0);
      Send(wire::cmd::kInputMode);
      Sleep(300);
      return 1;
    case 6: {
      if (buffer[0] >= 3) return kNothing;
      // Fade and hold come big-endian from the caller and go little-endian to the box.
      std::uint8_t payload[std::size(kSaveTag) + 5];
      std::copy(std::begin(kSaveTag), std::end(kSaveTag), payload);
      const std::uint8_t scene[] = {buffer[2], buffer[1], buffer[4], buffer[3], buffer[0]};
      std::copy(std::begin(scene), std::end(scene), payload + std::size(kSaveTag));
      pauseAfterNextWrite_.store(true);
      Send(wire::cmd::kSaveScene, payload);
      ResetIdle();
      Sleep(500);
      return 1;
    }
    case 7:
      Send(wire::cmd::kD2);
      return kNothing;
    case 8:
      Send(wire::cmd::kDmxUniverse0);
      ResetIdle();
      return kNothing;
    case 21:
      ResetIdle();
      return outMode_.load() == 1 ? 1 : 0;
    case 23:
    case 40: {
      std::lock_guard lock(inputMutex_);
      std::copy_n(input_.begin(), kUniverse, buffer);
      return static_cast<int>(kUniverse);
    }
    case 41: {
      std::lock_guard lock(inputMutex_);
      std::copy_n(input_.begin() + kUniverse, kUniverse, buffer);
      return static_cast<int>(kUniverse);
    }
    case 24:
      return inputComplete_.exchange(0) == kUniverse ? static_cast<int>(kUniverse) : 0;
    case 30:
    case 31: {
      std::string text;
      {
        std::lock_guard id(identityMutex_);
        text = code == 30 ? identity_.product : identity_.serial;
      }
      return StringCommand(buffer, text);
    }
    case 32: {
      std::lock_guard id(identityMutex_);
      return identity_.version < kMinVersion ? -1 : identity_.version;
    }
    case 50:
      return boxCommand(wire::cmd::kWatchdogWin8);
    case 51:
      return boxCommand(wire::cmd::kWatchdogOn);
    case 60:
      if (param == 1) universe1Enabled_.store(1);  // universe 0 is always on; universe 1 stays on
      return kNothing;
    case 100:
      commandMode_.store(1);
      Wake();
      Sleep(30);
      return kNothing;
    case 101:
      // Commands still on their way go out first; what the box does not take by then is dropped.
      commands_.AwaitDrained(std::chrono::milliseconds(kDrainWaitMs));
      commandMode_.store(0);
      Wake();
      Sleep(30);
      return kNothing;
    case 102:
    case 103:
    case 104:
    case 105:
      return boxCommand(static_cast<std::uint8_t>(wire::cmd::kWirelessOn + (code - 102)));
    case 106:
      return boxCommand(wire::cmd::kWirelessWriteAll, std::span<const std::uint8_t>(buffer, 13));
    case 107:
      return complementPayload(wire::cmd::kWirelessChannel);
    case 108:
      return complementPayload(wire::cmd::kWirelessRate);
    case 109:
      return complementPayload(wire::cmd::kWirelessPower);
    case 110: {
      std::uint8_t payload[6];
      std::copy_n(buffer, 5, payload);
      payload[5] = wire::Sum8(std::span<const std::uint8_t>(buffer, 5));
      return boxCommand(wire::cmd::kWirelessPassword, payload);
    }
    case 111:
      reply69Present_.store(0);
      return boxCommand(wire::cmd::kWirelessQuery);
    case 112: {
      if (reply69Present_.load() == 0) return 0;
      std::array<std::uint8_t, wire::kWirelessReplySize> reply;
      {
        std::lock_guard lock(inputMutex_);
        std::copy_n(input_.begin(), reply.size(), reply.begin());
      }
      if (!wire::WirelessReplySumOk(reply)) return 0;
      std::copy(reply.begin(), reply.end(), buffer);
      return 1;
    }
    case 113:
      return boxCommand(wire::cmd::kWirelessHopping);
    case 114:
      return boxCommand(wire::cmd::kWirelessManual);
    case 120:
      return complementPayload(wire::cmd::kWirelessDeviceId);
    case 121:
      return boxCommand(wire::cmd::kWirelessUpdate);
    case 168:
      return boxCommand(wire::cmd::kWirelessFactory);
    case 201:
      return clockPayload(7, wire::cmd::kClockSet);
    case 202:
      clockReplyPresent_.store(0);
      return boxCommand(wire::cmd::kClockQuery);
    case 203:
      if (clockReplyPresent_.load() == 0) return 0;
      CopyReply(buffer, wire::kClockReplySize);
      return 1;
    case 204:
      return clockPayload(3, wire::cmd::kClockCorrection);
    case 205: {
      const std::uint8_t payload[] = {0x55};
      return boxCommand(wire::cmd::kClockReset, payload);
    }
    case 301:
      return boxCommand(wire::cmd::kA5, std::span<const std::uint8_t>(buffer, 25));
    case 302:
      replyA6Present_.store(0);
      return boxCommand(wire::cmd::kA6);
    case 303:
      if (replyA6Present_.load() == 0) return 0;
      CopyReply(buffer, wire::kA6ReplySize);
      return 1;
    default:
      return kNothing;
  }
}

}  // namespace tavir::vxusbdmx
