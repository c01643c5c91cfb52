#pragma once

// What the link needs from the machine: a list of HID-like interfaces, opening one, and news of
// interfaces that come and go. One implementation talks to real boxes through hidraw, the other
// to simulated boxes over local sockets.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/wire_protocol.h"

namespace tavir::vxusbdmx {

struct DeviceInfo {
  std::string path;
  // Where the box is plugged in (see usb_port.h); empty when unknown.
  std::string port;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t release = 0;
  // UTF-8; empty when the device has none.
  std::string manufacturer;
  std::string product;
  std::string serial;
};

// An open interface. Write and Read may run at the same time on two threads; each is used by
// one thread only.
class Device {
 public:
  virtual ~Device() = default;
  // Sends one 65-byte report (byte 0 is the report number); false when it did not go out within
  // `timeoutMs`.
  virtual bool Write(std::span<const std::uint8_t, wire::kReportSize> report, int timeoutMs) = 0;
  // Reads one report into `report` (byte 0 = report number). Returns the byte count read, 0 when
  // nothing arrived within `timeoutMs`, -1 on error.
  virtual int Read(std::span<std::uint8_t, wire::kReportSize> report, int timeoutMs) = 0;
  // True once the other end is known to be gone for good (a failed write or read said so), which
  // the link treats as an unplug even when no removal news comes.
  virtual bool IsGone() const { return false; }
};

struct PlugEvent {
  enum class Kind { kArrival, kRemoval };
  Kind kind = Kind::kArrival;
  std::string path;
  std::string port;
};

// Plug and unplug news. `Fd()` becomes readable when events wait; `TakeEvents()` does not block.
class PlugMonitor {
 public:
  virtual ~PlugMonitor() = default;
  virtual int Fd() const = 0;
  virtual std::vector<PlugEvent> TakeEvents() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Every present interface, in the system's order; nothing when the list cannot be obtained.
  virtual std::optional<std::vector<DeviceInfo>> Enumerate() = 0;
  virtual std::unique_ptr<Device> Open(const std::string& path) = 0;
  // Nothing when plug news cannot be had.
  virtual std::unique_ptr<PlugMonitor> CreateMonitor() = 0;
};

std::unique_ptr<Backend> CreateHidrawBackend();
std::unique_ptr<Backend> CreateSimBackend(std::string folder);

// Environment variable naming the folder of simulated boxes; when set, no HID device is used.
inline constexpr const char* kSimDirVariable = "VXUSBDMX_SIM_DIR";
// The simulated boxes of kSimDirVariable's folder when it is set, else the HID devices.
std::unique_ptr<Backend> CreateBackendFromEnvironment();

}  // namespace tavir::vxusbdmx
