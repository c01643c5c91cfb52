// Real boxes: hidapi's hidraw backend for the reports, libudev for plug and unplug news.

#include <hidapi/hidapi.h>
#include <libudev.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "driver/text_codec.h"
#include "driver/transport/box_place.h"
#include "driver/transport/transport.h"

namespace tavir::vxusbdmx {
namespace {

bool InitHidapi() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = ::hid_init() == 0; });
  return ok;
}

// Two handles on the same interface, as the link reads and writes from two threads.
class HidrawDevice final : public Device {
 public:
  HidrawDevice(hid_device* reader, hid_device* writer) : reader_(reader), writer_(writer) {}
  ~HidrawDevice() override {
    ::hid_close(reader_);
    ::hid_close(writer_);
  }
  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  bool Write(std::span<const std::uint8_t, wire::kReportSize> report, int /*timeoutMs*/) override {
    // hidraw writes go out synchronously; the kernel bounds them.
    return ::hid_write(writer_, report.data(), report.size()) == static_cast<int>(report.size());
  }

  int Read(std::span<std::uint8_t, wire::kReportSize> report, int timeoutMs) override {
    // The boxes use unnumbered reports: hidraw hands over the 64 data bytes without byte 0.
    const int n = ::hid_read_timeout(reader_, report.data() + 1, report.size() - 1, timeoutMs);
    if (n <= 0) return n;
    report[0] = 0;
    return n + 1;
  }

 private:
  hid_device* reader_;
  hid_device* writer_;
};

std::string PortOfUdevDevice(udev_device* dev) {
  const char* devpath = ::udev_device_get_devpath(dev);
  return devpath != nullptr ? UsbPortOfDevicePath(devpath) : std::string();
}

// The port of a hidraw node such as "/dev/hidraw3".
std::string PortOfNode(udev* context, const std::string& node) {
  if (context == nullptr) return {};
  const std::string sysname = node.substr(node.rfind('/') + 1);
  udev_device* dev = ::udev_device_new_from_subsystem_sysname(context, "hidraw", sysname.c_str());
  if (dev == nullptr) return {};
  std::string port = PortOfUdevDevice(dev);
  ::udev_device_unref(dev);
  return port;
}

class UdevMonitor final : public PlugMonitor {
 public:
  UdevMonitor(udev* context, udev_monitor* monitor) : udev_(context), monitor_(monitor) {}
  ~UdevMonitor() override {
    ::udev_monitor_unref(monitor_);
    ::udev_unref(udev_);
  }
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  int Fd() const override { return ::udev_monitor_get_fd(monitor_); }

  std::vector<PlugEvent> TakeEvents() override {
    std::vector<PlugEvent> events;
    while (udev_device* dev = ::udev_monitor_receive_device(monitor_)) {
      const char* action = ::udev_device_get_action(dev);
      const char* node = ::udev_device_get_devnode(dev);
      if (action != nullptr && node != nullptr) {
        if (std::strcmp(action, "add") == 0)
          events.push_back({PlugEvent::Kind::kArrival, node, PortOfUdevDevice(dev)});
        if (std::strcmp(action, "remove") == 0) {
          events.push_back({PlugEvent::Kind::kRemoval, node, PortOfUdevDevice(dev)});
        }
      }
      ::udev_device_unref(dev);
    }
    return events;
  }

 private:
  udev* udev_;
  udev_monitor* monitor_;
};

class HidrawBackend final : public Backend {
 public:
  std::optional<std::vector<DeviceInfo>> Enumerate() override {
    if (!InitHidapi()) return std::nullopt;
    std::vector<DeviceInfo> list;
    const std::unique_ptr<udev, decltype(&::udev_unref)> context(::udev_new(), &::udev_unref);
    hid_device_info* all = ::hid_enumerate(0, 0);
    for (hid_device_info* d = all; d != nullptr; d = d->next) {
      DeviceInfo info;
      info.path = d->path != nullptr ? d->path : "";
      info.port = PortOfNode(context.get(), info.path);
      info.vendorId = d->vendor_id;
      info.productId = d->product_id;
      info.release = d->release_number;
      info.manufacturer = WideToUtf8(d->manufacturer_string);
      info.product = WideToUtf8(d->product_string);
      info.serial = WideToUtf8(d->serial_number);
      list.push_back(std::move(info));
    }
    ::hid_free_enumeration(all);
    return list;
  }

  std::unique_ptr<Device> Open(const std::string& path) override {
    if (!InitHidapi()) return nullptr;
    hid_device* reader = ::hid_open_path(path.c_str());
    if (reader == nullptr) return nullptr;
    hid_device* writer = ::hid_open_path(path.c_str());
    if (writer == nullptr) {
      ::hid_close(reader);
      return nullptr;
    }
    return std::make_unique<HidrawDevice>(reader, writer);
  }

  std::unique_ptr<PlugMonitor> CreateMonitor() override {
    udev* context = ::udev_new();
    if (context == nullptr) return nullptr;
    udev_monitor* monitor = ::udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr ||
        ::udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        ::udev_monitor_enable_receiving(monitor) < 0) {
      if (monitor != nullptr) ::udev_monitor_unref(monitor);
      ::udev_unref(context);
      return nullptr;
    }
    return std::make_unique<UdevMonitor>(context, monitor);
  }
};

}  // namespace

std::unique_ptr<Backend> CreateHidrawBackend() {
  return std::make_unique<HidrawBackend>();
}

}  // namespace tavir::vxusbdmx
