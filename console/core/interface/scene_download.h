#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"

namespace tavir {

// How the box shows its stored scene when it runs without a PC.
enum class StoredSceneMode : std::uint8_t { Static = 0, FadeIn = 1, Loop = 2 };

// "下载场景": stores the scene the box is receiving inside the box, with its change mode and its
// hold and fade times (tenths of a second). Lives as long as the main window; each opening starts
// again from the loop mode and one second.
class SceneDownload {
 public:
  // Command buffer of hard command 6: change mode, fade high, fade low, hold high, hold low.
  using CommandBuffer = std::array<std::uint8_t, 5>;

  SceneDownload(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port)
      : status_(status), modes_(modes), device_(device), port_(port) {}

  // The hold list (0.1 ... 100 s, 28 items) and the fade list ("0" and the same, 29 items).
  static const std::vector<std::string>& HoldItems();
  static const std::vector<std::string>& FadeItems();
  static constexpr int kOpeningHoldItem = 9;   // "1"
  static constexpr int kOpeningFadeItem = 10;  // "1"

  // The main window's button: refuses without a box, does nothing in input mode, otherwise opens
  // and runs `showDialog` (modal).
  void DownloadSceneCommand(const std::function<void()>& showDialog);

  // Back to the opening selection: loop mode, hold and fade one second.
  void Open();
  void SetMode(StoredSceneMode mode) { mode_ = mode; }
  // The selected list items; an index outside the list changes nothing.
  void SelectHoldItem(int index);
  void SelectFadeItem(int index);

  StoredSceneMode mode() const { return mode_; }
  int holdTenths() const { return holdTenths_; }
  int fadeTenths() const { return fadeTenths_; }
  CommandBuffer Buffer() const;

  // The dialog's "下载场景": asks, sends hard command 6, says the box restarts.
  void DownloadCommand();

 private:
  InterfaceStatus& status_;
  ConsoleModes& modes_;
  DmxDevice& device_;
  OperatorPort& port_;
  StoredSceneMode mode_ = StoredSceneMode::Loop;
  int holdTenths_ = 10;
  int fadeTenths_ = 10;
};

}  // namespace tavir
