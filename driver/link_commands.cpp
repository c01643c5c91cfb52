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
#include "driver/link_state.h"

namespace tavir::vxusbdmx {
namespace {

constexpr std::size_t kMinIdentityText = 6;
constexpr int kMinVersion = 2;

constexpr std::uint8_t kClockTag[3] = {'R', 'T', 'C'};

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void LinkState::SendWithPayload(std::uint8_t command, std::span<const std::uint8_t> payload) {
  {
    std::lock_guard lock(reportMutex_);
    wire::WritePayload(mainReport_, payload);
  }
  Send(command);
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

  auto complementPayload = [param](std::uint8_t command, LinkState* self) {
    const auto value = static_cast<std::uint8_t>(param & 0xFF);
    const std::uint8_t payload[] = {value, static_cast<std::uint8_t>(~value)};
    self->SendWithPayload(command, payload);
  };
  auto clockPayload = [buffer](std::size_t count, std::uint8_t command, LinkState* self) {
    std::uint8_t payload[3 + 7] = {kClockTag[0], kClockTag[1], kClockTag[2]};
    std::copy_n(buffer, count, payload + 3);
    self->SendWithPayload(command, std::span(payload, 3 + count));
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
    case 6:
      if (buffer[0] >= 3) return kNothing;
      sceneMode_.store(buffer[0]);
      sceneFade_.store(static_cast<std::uint16_t>(buffer[1] * 256 + buffer[2]));
      sceneHold_.store(static_cast<std::uint16_t>(buffer[3] * 256 + buffer[4]));
      pauseAfterNextWrite_.store(true);
      Send(wire::cmd::kSaveScene);
      ResetIdle();
      Sleep(500);
      return 1;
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
      Send(wire::cmd::kWatchdogWin8);
      return kNothing;
    case 51:
      Send(wire::cmd::kWatchdogOn);
      return kNothing;
    case 60:
      if (param == 1) universe1Enabled_.store(1);  // universe 0 is always on; universe 1 stays on
      return kNothing;
    case 100:
      commandMode_.store(1);
      Wake();
      Sleep(30);
      return kNothing;
    case 101:
      commandMode_.store(0);
      Wake();
      Sleep(30);
      return kNothing;
    case 102:
    case 103:
    case 104:
    case 105:
      Send(static_cast<std::uint8_t>(wire::cmd::kWirelessOn + (code - 102)));
      return kNothing;
    case 106:
      SendWithPayload(wire::cmd::kWirelessWriteAll, std::span<const std::uint8_t>(buffer, 13));
      return kNothing;
    case 107:
      complementPayload(wire::cmd::kWirelessChannel, this);
      return kNothing;
    case 108:
      complementPayload(wire::cmd::kWirelessRate, this);
      return kNothing;
    case 109:
      complementPayload(wire::cmd::kWirelessPower, this);
      return kNothing;
    case 110: {
      std::uint8_t payload[6];
      std::copy_n(buffer, 5, payload);
      payload[5] = wire::Sum8(std::span<const std::uint8_t>(buffer, 5));
      SendWithPayload(wire::cmd::kWirelessPassword, payload);
      return kNothing;
    }
    case 111:
      reply69Present_.store(0);
      Send(wire::cmd::kWirelessQuery);
      return kNothing;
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
      Send(wire::cmd::kWirelessHopping);
      return kNothing;
    case 114:
      Send(wire::cmd::kWirelessManual);
      return kNothing;
    case 120:
      complementPayload(wire::cmd::kWirelessDeviceId, this);
      return kNothing;
    case 121:
      Send(wire::cmd::kWirelessUpdate);
      return kNothing;
    case 168:
      Send(wire::cmd::kWirelessFactory);
      return kNothing;
    case 201:
      clockPayload(7, wire::cmd::kClockSet, this);
      return kNothing;
    case 202:
      clockReplyPresent_.store(0);
      Send(wire::cmd::kClockQuery);
      return kNothing;
    case 203:
      if (clockReplyPresent_.load() == 0) return 0;
      CopyReply(buffer, wire::kClockReplySize);
      return 1;
    case 204:
      clockPayload(3, wire::cmd::kClockCorrection, this);
      return kNothing;
    case 205: {
      const std::uint8_t payload[] = {0x55};
      SendWithPayload(wire::cmd::kClockReset, payload);
      return kNothing;
    }
    case 301:
      SendWithPayload(wire::cmd::kA5, std::span<const std::uint8_t>(buffer, 25));
      return kNothing;
    case 302:
      replyA6Present_.store(0);
      Send(wire::cmd::kA6);
      return kNothing;
    case 303:
      if (replyA6Present_.load() == 0) return 0;
      CopyReply(buffer, wire::kA6ReplySize);
      return 1;
    default:
      return kNothing;
  }
}

}  // namespace tavir::vxusbdmx
