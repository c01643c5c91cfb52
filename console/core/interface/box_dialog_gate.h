#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"

namespace tavir {

// What a box settings dialog says before it opens: without a box, for a model without the feature,
// and the question that warns of the pause in output.
struct BoxDialogChecks {
  std::string_view noBox;
  std::span<const std::string_view> models;  // product prefixes with the feature, any case
  std::string_view unsupported;
  std::string_view question;
};

// The checks the clock and wireless dialogs make before they open (a box, a model with the feature,
// the operator's Yes, output mode) and the command mode that pauses DMX while they are open.
class BoxDialogGate {
 public:
  BoxDialogGate(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port)
      : status_(status), modes_(modes), device_(device), port_(port) {}

  // Runs `showDialog` (modal) inside command mode when every check passes; false when one stopped it.
  bool Open(const BoxDialogChecks& checks, const std::function<void()>& showDialog);

 private:
  InterfaceStatus& status_;
  ConsoleModes& modes_;
  DmxDevice& device_;
  OperatorPort& port_;
};

// The caption of the console's own messages.
inline constexpr const char* kBoxMessageCaption = "TAVIR";

}  // namespace tavir
