// Which plug news concern the remembered box, from device paths as udev reports them.

#include "driver/transport/box_place.h"

#include <gtest/gtest.h>

namespace tavir::vxusbdmx::testing {
namespace {

struct PortCase {
  const char* devicePath;
  const char* port;
};

class UsbPortTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(UsbPortTest, TakesTheDeepestUsbDeviceOfThePath) {
  EXPECT_EQ(UsbPortOfDevicePath(GetParam().devicePath), GetParam().port);
}

// Paths recorded from udev (udevadm monitor --property, DEVPATH) on machines with the boxes plugged
// in directly, behind a hub, and on a second controller.
INSTANTIATE_TEST_SUITE_P(
    RecordedPaths, UsbPortTest,
    ::testing::Values(
        PortCase{"/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/0003:16C0:27D9.0009/hidraw/hidraw2",
                 "1-4"},
        PortCase{
            "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0/0003:16C0:27D9.0011/hidraw/hidraw0",
            "1-1.2"},
        PortCase{
            "/devices/pci0000:00/0000:00:1d.0/usb3/3-1/3-1.4/3-1.4.3/3-1.4.3:1.0/0003:16C0:27D9.0002/hidraw/"
            "hidraw5",
            "3-1.4.3"},
        PortCase{"/devices/pci0000:00/0000:00:14.0/usb2/2-10/2-10:1.0/0003:16C0:27D9.0001/hidraw/hidraw1",
                 "2-10"},
        // No USB device in the path (a Bluetooth or virtual HID device): no port.
        PortCase{"/devices/virtual/misc/uhid/0003:16C0:27D9.0004/hidraw/hidraw3", ""}, PortCase{"", ""},
        // Names that only look alike are not USB devices.
        PortCase{"/devices/platform/a-b/1-/1-x/-1/hidraw/hidraw0", ""}));

PlugEvent Arrival(const char* node, const char* port) {
  return {PlugEvent::Kind::kArrival, node, port};
}
PlugEvent Removal(const char* node, const char* port) {
  return {PlugEvent::Kind::kRemoval, node, port};
}

struct PlugCase {
  const char* what;
  PlugEvent event;
  const char* remembered;
  PlugAction action;
};

TEST(PlugActionTest, OnlyTheRememberedPortComesBackOrGoes) {
  const PlugCase cases[] = {
      {"any arrival before a box was opened", Arrival("/dev/hidraw0", "1-2"), "", PlugAction::kDiscover},
      {"the same box back under a new node", Arrival("/dev/hidraw3", "1-1.2"), "1-1.2",
       PlugAction::kDiscover},
      {"another box given the remembered node", Arrival("/dev/hidraw0", "1-4"), "1-1.2",
       PlugAction::kNothing},
      {"the remembered box removed", Removal("/dev/hidraw0", "1-1.2"), "1-1.2", PlugAction::kDisconnect},
      {"another box removed", Removal("/dev/hidraw0", "1-4"), "1-1.2", PlugAction::kNothing},
      {"a removal before any box was opened", Removal("/dev/hidraw0", "1-4"), "", PlugAction::kNothing},
      {"a box without a port is known by its node", Arrival("/tmp/boxes/a", ""), "/tmp/boxes/a",
       PlugAction::kDiscover},
      {"and only by its node", Arrival("/tmp/boxes/b", ""), "/tmp/boxes/a", PlugAction::kNothing},
  };
  for (const PlugCase& c : cases) EXPECT_EQ(ActionForPlugEvent(c.event, c.remembered), c.action) << c.what;
}

}  // namespace
}  // namespace tavir::vxusbdmx::testing
