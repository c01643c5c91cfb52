#pragma once

#include <atomic>

namespace tavir {

// What the status poll knows about the connected device (with ShowData::universeCount), read by the output pump, the engine and the
// network engine on their own threads. Each field is written whole by one side.
struct InterfaceStatus {
  std::atomic<bool> usbConnected{false};
  // A supported output device is present: the output pump hands levels to the driver only then.
  std::atomic<bool> knownModel{false};
  // Set by the network engine when a network box answers its poll.
  std::atomic<bool> artNetConnected{false};
  // Display updates are skipped while the main window is minimised.
  std::atomic<bool> windowMinimised{false};
};

}  // namespace tavir
