#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/output/universe_output.h"
#include "console/core/output/usb_box_output.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The console's side of DMX output: applies blackout and master to output universes 0 and 1 and hands
// them to every registered output that accepts them. Every producer of levels calls SendOutput after
// changing them. The output universes themselves are never changed by master or blackout.
class OutputPump {
 public:
  OutputPump(ShowData& show, ConsoleModes& modes, const OutputRegistry& outputs);
  // A pump that feeds the USB box alone.
  OutputPump(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, DmxDevice& device);

  void SetEvents(ConsoleEvents* events) { events_ = events; }

  // Sends output universes 0 and 1; callable from any thread.
  void SendOutput();
  // Master fader (scroll bar 0..255, top = 255): the master is 255 - position.
  void SetMasterFromFader(int scrollPosition);
  void SetMasterEnabled(bool enabled);
  void ToggleBlackout();
  // "ALL-->255" and "ALL-->0".
  void SetAllLevels(std::uint8_t level);

  bool blackout() const { return blackout_.load(); }
  bool masterEnabled() const { return masterEnabled_.load(); }
  // The master-scaled universes as last sent (all 0 after a blackout send).
  std::array<UniverseBuffer, kSceneUniverses> ScaledOutput() const;

 private:
  void Offer(const OutputFrame& frame);

  ShowData& show_;
  ConsoleModes& modes_;
  std::optional<UsbBoxOutput> ownBox_;
  OutputRegistry ownOutputs_;
  const OutputRegistry& outputs_;
  ConsoleEvents* events_ = nullptr;
  std::atomic<bool> masterEnabled_{false};
  std::atomic<bool> blackout_{false};
  // One send at a time, so scaledOutput and what the outputs were offered always come from one call.
  mutable std::mutex sendMutex_;
  std::array<UniverseBuffer, kSceneUniverses> scaledOutput_{};
};

}  // namespace tavir
