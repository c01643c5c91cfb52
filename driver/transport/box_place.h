#pragma once

// Where a box is plugged in. hidraw node numbers are handed out again as boxes come and go, so the
// link recognises "the same box on the same port" by the USB port the kernel names in the device's
// sysfs path, not by /dev/hidrawN.

#include <string>
#include <string_view>

#include "driver/transport/transport.h"

namespace tavir::vxusbdmx {

// The USB device component of a sysfs device path: "1-1.2" for
// "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0/0003:16C0:27D9.0007/hidraw/hidraw3"
// (bus 1, port 1, then port 2 of the hub there). Empty when the path holds none.
std::string UsbPortOfDevicePath(std::string_view devicePath);

// The place a box is recognised by when it comes back: its port, or its path when the port is
// unknown (simulated boxes are known by their socket's path).
inline const std::string& PlaceOf(const DeviceInfo& info) {
  return info.port.empty() ? info.path : info.port;
}
inline const std::string& PlaceOf(const PlugEvent& event) {
  return event.port.empty() ? event.path : event.port;
}

enum class PlugAction { kNothing, kDiscover, kDisconnect };

// What the link does on plug news, given the place of the first box it opened (empty before any):
// any arrival is looked at until a box was opened, afterwards only one at the remembered place;
// only the remembered box's removal disconnects.
PlugAction ActionForPlugEvent(const PlugEvent& event, const std::string& rememberedPlace);

}  // namespace tavir::vxusbdmx
