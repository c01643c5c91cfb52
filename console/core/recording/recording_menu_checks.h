#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/core/base/console_modes.h"
#include "console/core/recording/rec_play_clock.h"

namespace tavir {

// The console's state as the "录制/播放" menu entries see it.
struct RecordingMenuState {
  bool usbConnected = false;
  bool artNetConnected = false;
  // The product name the connected box reports.
  std::string boxModel;
  bool inputMode = false;
  PlayState consolePlay = PlayState::Stopped;
};

inline constexpr const char* kRecordingMenuCaption = "TAVIR";

// Why "录制 灯光程序" may not open the recorder now (caption kRecordingMenuCaption); nothing when it may.
std::optional<std::string> RecorderMenuRefusal(const RecordingMenuState& state, const RecPlayClock& clock);
// The same for "播放 录制的程序", its refusals in their order.
std::optional<std::string> PlayerMenuRefusal(const RecordingMenuState& state, const RecPlayClock& clock);

// Boxes of these models cannot play recorded programs from their card.
bool IsModelWithoutRecordings(std::string_view model);

}  // namespace tavir
