// The input thread: reads what the box sends and keeps the input universes and the latest replies.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/thread_name.h"
#include "driver/link_helpers.h"
#include "driver/link_state.h"

namespace tavir::vxusbdmx {
namespace {

constexpr int kReadWait = 100;

}  // namespace

void LinkState::InputLoop() {
  NameCurrentThread("vx-input");
  wire::Report report{};
  while (stop_.load() == 0) {
    if (connected_.load() == 0) {
      WaitUntil([this] { return connected_.load() != 0; }, kLongWaitMs);
      continue;
    }
    if (outMode_.load() == 1 && commandMode_.load() == 0) {
      WaitUntil([this] { return outMode_.load() != 1 || commandMode_.load() != 0 || connected_.load() == 0; },
                kLongWaitMs);
      continue;
    }
    const auto device = CurrentDevice();
    if (!device) {
      Pause(30);
      continue;
    }
    const int n = device->Read(report, kReadWait);
    if (stop_.load() != 0) break;
    if (n < 0 && device->IsGone()) DisconnectIfCurrent(device.get());
    if (connected_.load() == 0 || n == 0) continue;
    if (n != static_cast<int>(wire::kReportSize)) {
      Pause(kErrorBackoffMs);
      continue;
    }
    HandleInputReport(report);
  }
}

void LinkState::HandleInputReport(std::span<const std::uint8_t> report) {
  const auto parsed = wire::ParseBoxReport(report);
  using Kind = wire::BoxReport::Kind;
  auto storeReply = [this](std::span<const std::uint8_t> data) {
    std::lock_guard lock(inputMutex_);
    std::copy(data.begin(), data.end(), input_.begin());
  };
  switch (parsed.kind) {
    case Kind::kDmx: {
      std::lock_guard lock(inputMutex_);
      std::copy(parsed.data.begin(), parsed.data.end(),
                input_.begin() + static_cast<std::ptrdiff_t>(parsed.universe * kUniverse + parsed.offset));
      break;
    }
    case Kind::kInputComplete:
      inputComplete_.store(kUniverse);
      break;
    case Kind::kWireless:
      storeReply(parsed.data);
      reply69Present_.store(1);
      break;
    case Kind::kClock:
      storeReply(parsed.data);
      clockReplyPresent_.store(1);
      break;
    case Kind::kClockWithoutTag:
      clockReplyPresent_.store(0);
      break;
    case Kind::kA6:
      storeReply(parsed.data);
      replyA6Present_.store(1);
      break;
    case Kind::kIgnored:
      break;
  }
}

}  // namespace tavir::vxusbdmx
