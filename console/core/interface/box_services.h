#pragma once

#include <filesystem>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/interface/device_clock.h"
#include "console/core/interface/scene_download.h"
#include "console/core/interface/wireless_config.h"
#include "console/core/output/dmx_device.h"

namespace tavir {

// What the box's settings dialogs need from the console.
struct BoxServicesLinks {
  InterfaceStatus& status;
  ConsoleModes& modes;
  DmxDevice& device;
  OperatorPort& port;
  std::filesystem::path workingFolder;
};

// The interface box's settings behind the console's dialogs, one of each for the whole run.
class BoxServices {
 public:
  explicit BoxServices(const BoxServicesLinks& links);

  SceneDownload& sceneDownload() { return sceneDownload_; }
  DeviceClock& deviceClock() { return deviceClock_; }
  WirelessConfig& wireless() { return wireless_; }

 private:
  SceneDownload sceneDownload_;
  DeviceClock deviceClock_;
  WirelessConfig wireless_;
};

}  // namespace tavir
