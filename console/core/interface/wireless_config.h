#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/interface/wireless_settings.h"
#include "console/core/output/dmx_device.h"

namespace tavir {

// "USB-DMX512 2.4G Wireless Config": reads and sets the radio parameters of a wireless box, one
// command each, inside the command mode the entry opened. Runs on the window's thread; the dialog
// shows `settings()` again after every call.
class WirelessConfig {
 public:
  using Sleep = std::function<void(std::uint32_t ms)>;

  WirelessConfig(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port,
                 Sleep sleep = nullptr);

  // "无线设置" of the main window: refuses without a box, for a model without radio, on No, in input
  // mode; otherwise opens and runs `showDialog` (modal) inside command mode.
  void WirelessCommand(const std::function<void()>& showDialog);

  // The opening selection, and the first read request.
  void Open();
  // The 300 ms opening timer: asks again on the first tick, reads and shows on the second; false
  // when the timer is to stop.
  bool OpeningTick();
  // The dialog is going: command mode ends (again) with it.
  void Closed();

  const WirelessSettings& settings() const { return settings_; }
  // The channel combo and its button work in manual channel mode, the password edits and buttons
  // with frequency hopping.
  bool channelControlsEnabled() const { return settings_.manualChannel == 1; }
  bool passwordControlsEnabled() const { return !channelControlsEnabled(); }

  // Radios.
  void SetRadio(bool on);
  void SetManualChannel(bool manual);
  // Combo selections are kept for the buttons below; nothing is sent.
  void SelectDeviceId(int index);
  void SelectChannel(int index);
  void SelectRate(int index);
  void SelectPower(int index);

  // Buttons.
  void SendDeviceId();
  void SendChannel();
  void SendRate();
  void SendPower();
  void UpdateChannel();
  void ReadCommand();
  void WriteAllCommand(const std::string& passwordText);
  void SetPasswordCommand(const std::string& passwordText, const std::string& repeatText);
  void ReadPasswordCommand();
  void FactoryResetCommand();

 private:
  void Send(int code, int param = 0, const std::uint8_t* payload = nullptr, std::size_t size = 0);
  // The reply to the last query, when one came with a good sum.
  std::optional<WirelessReading> Fetch();
  void ReadAndShow();
  void QueryAndWait();

  InterfaceStatus& status_;
  ConsoleModes& modes_;
  DmxDevice& device_;
  OperatorPort& port_;
  Sleep sleep_;
  WirelessSettings settings_;
  int openingTicks_ = 0;
};

}  // namespace tavir
