#pragma once

#include <atomic>
#include <cstdint>

#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/show_data.h"

namespace tavir {

// What the network engine reads and writes of the rest of the console.
struct NetEngineLinks {
  ShowData& show;
  ConsoleModes& modes;
  InterfaceStatus& status;
  DmxDevice& device;
  PlaybackEngine& playback;  // whether the faders follow the output
};

// The engine's counters that the settings dialog shows and resets.
struct NetCounters {
  std::atomic<std::uint32_t> receivedArtDmxCount{0};
  // Goes into each ArtPollReply's node report; only the engine's thread touches it.
  std::uint32_t pollReplyCount = 0;
};

}  // namespace tavir
