#include "driver/transport/box_place.h"

namespace tavir::vxusbdmx {
namespace {

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "BUS-PORT" or "BUS-PORT.PORT...", as the kernel names a USB device (interfaces add ":C.I").
bool IsUsbDeviceName(std::string_view name) {
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || !IsDigits(name.substr(0, dash))) return false;
  std::string_view ports = name.substr(dash + 1);
  while (true) {
    const auto dot = ports.find('.');
    if (!IsDigits(ports.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    ports.remove_prefix(dot + 1);
  }
}

}  // namespace

std::string UsbPortOfDevicePath(std::string_view devicePath) {
  std::string port;
  while (!devicePath.empty()) {
    const auto slash = devicePath.find('/');
    const std::string_view component = devicePath.substr(0, slash);
    // The deepest USB device is the box itself; hubs above it appear as shorter names.
    if (IsUsbDeviceName(component)) port = component;
    if (slash == std::string_view::npos) break;
    devicePath.remove_prefix(slash + 1);
  }
  return port;
}

PlugAction ActionForPlugEvent(const PlugEvent& event, const std::string& rememberedPlace) {
  const bool remembered = !rememberedPlace.empty() && PlaceOf(event) == rememberedPlace;
  if (event.kind == PlugEvent::Kind::kArrival) {
    return rememberedPlace.empty() || remembered ? PlugAction::kDiscover : PlugAction::kNothing;
  }
  return remembered ? PlugAction::kDisconnect : PlugAction::kNothing;
}

}  // namespace tavir::vxusbdmx
