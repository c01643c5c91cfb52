#include "console/core/output/usb/vxusbdmx_device.h"

#include "driver/vxusbdmx.h"

namespace tavir {

int VxUsbDmxDevice::OpenDevice() { return ::OpenDevice(); }
void VxUsbDmxDevice::CloseDevice() { ::CloseDevice(); }
int VxUsbDmxDevice::SetDmxUx(std::uint8_t universe, const std::uint8_t* data512) {
  return ::SetDmxUx(universe, data512);
}
int VxUsbDmxDevice::SetDmxUxAll(std::uint8_t universe, std::uint8_t level) { return ::SetDmxUxAll(universe, level); }
std::uint8_t VxUsbDmxDevice::GetUsbStatus() { return ::GetUsbStatus(); }
int VxUsbDmxDevice::HardCommand(std::uint8_t* buffer, int param, int code) {
  return ::HardCommand(buffer, param, code);
}

}  // namespace tavir
