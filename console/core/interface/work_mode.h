#pragma once

#include <cstdint>
#include <functional>

#include "common/operator_port.h"
#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The work-mode label the window shows ("DMX-->OUT模式!", "DMX-->IN模式!").
const char* WorkModeLabel(bool inputMode);

// The box's two work modes (DMX output, DMX input) and the USB watchdog, from the settings menu.
// Runs on the window's thread.
class WorkModeCommands {
 public:
  using Sleep = std::function<void(std::uint32_t ms)>;

  WorkModeCommands(InterfaceStatus& status, ConsoleModes& modes, ShowData& show, DmxDevice& device,
                   PlaybackEngine& engine, OperatorPort& port, Sleep sleep = nullptr);

  void SetEvents(ConsoleEvents* events) { events_ = events; }

  void OutputModeCommand();
  void InputModeCommand();
  // "ON" (win8Mode false) and "ON WIN8  MODE" (true).
  void UsbWatchdogCommand(bool win8Mode);

 private:
  bool AnyDevice() const;

  InterfaceStatus& status_;
  ConsoleModes& modes_;
  ShowData& show_;
  DmxDevice& device_;
  PlaybackEngine& engine_;
  OperatorPort& port_;
  Sleep sleep_;
  ConsoleEvents* events_ = nullptr;
};

}  // namespace tavir
