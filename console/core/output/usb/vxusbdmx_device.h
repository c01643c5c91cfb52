#pragma once

#include "console/core/output/dmx_device.h"

namespace tavir {

// The DmxDevice of the running console: the VxUSBDMX driver library's C functions.
class VxUsbDmxDevice final : public DmxDevice {
 public:
  int OpenDevice() override;
  void CloseDevice() override;
  int SetDmxUx(std::uint8_t universe, const std::uint8_t* data512) override;
  int SetDmxUxAll(std::uint8_t universe, std::uint8_t level) override;
  std::uint8_t GetUsbStatus() override;
  int HardCommand(std::uint8_t* buffer, int param, int code) override;
};

}  // namespace tavir
