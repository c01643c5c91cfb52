#pragma once

#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"
#include "console/core/output/universe_output.h"

namespace tavir {

// The USB box through the driver library, whose own threads stream what they are handed: each
// frame goes straight to the driver, and only while a supported box is known.
class UsbBoxOutput final : public UniverseOutput {
 public:
  UsbBoxOutput(InterfaceStatus& status, DmxDevice& device) : status_(status), device_(device) {}

  std::string Name() const override { return "USB"; }
  bool Accepting() const override { return status_.knownModel.load(); }
  void Offer(const OutputFrame& frame) override;
  std::string StatusText() const override { return ""; }

 private:
  InterfaceStatus& status_;
  DmxDevice& device_;
};

}  // namespace tavir
