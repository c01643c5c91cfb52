#pragma once

#include <cstdint>
#include <vector>

#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/support/scripted_operator.h"

namespace tavir::testing {

// A connected box of `product` in output mode, with a scripted operator: what the box dialogs
// talk to.
struct BoxRig {
  InterfaceStatus status;
  ConsoleModes modes;
  FakeDmxDevice device;
  ScriptedOperator port;

  explicit BoxRig(const char* product = "HALDOR-1024T") {
    device.SetConnected(true);
    device.SetIdentity(product, "HD1024T-000042", 0x0102);
    status.usbConnected = true;
  }
  void Unplug() {
    device.SetConnected(false);
    status.usbConnected = false;
  }
  // The buffers of every hard command `code` sent, first `size` bytes each.
  std::vector<std::vector<std::uint8_t>> Payloads(int code, std::size_t size) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& c : device.Commands()) {
      if (c.code == code) out.emplace_back(c.buffer.begin(), c.buffer.begin() + static_cast<long>(size));
    }
    return out;
  }
};

}  // namespace tavir::testing
