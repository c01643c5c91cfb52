#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "console/core/base/console_events.h"
#include "console/core/output/dmx_device.h"
#include "console/core/base/interface_status.h"
#include "console/core/show/show_data.h"

namespace tavir {

// The identity a connected box reports.
struct BoxIdentity {
  std::string product;
  std::string serial;
  int version = 0;  // high byte major, low byte minor
};

// Whether a product string names a supported output device, and how many universes it drives.
bool IsKnownModel(const std::string& product);
int UniversesOfModel(const std::string& product);
// The status box text for a connected box, seen at `connectedAt` (local time).
std::string StatusText(const BoxIdentity& box, std::time_t connectedAt);

// Polls the driver on the window's status timer: follows connection and model, keeps knownModel and
// universeCount, and tells the window what the status box, the icon and the mode label show.
class StatusPoll {
 public:
  using WallClock = std::function<std::time_t()>;

  StatusPoll(InterfaceStatus& status, ShowData& show, DmxDevice& device, WallClock wallClock = nullptr);

  void SetEvents(ConsoleEvents* events) { events_ = events; }
  // Runs once, on the first tick: reopening the last venue and program.
  void SetFirstTickHook(std::function<void()> hook) { firstTick_ = std::move(hook); }

  // One tick of the status timer; `windowMinimised` is whether the main window is iconic now.
  void Tick(bool windowMinimised);

  const std::string& statusText() const { return statusText_; }
  bool iconConnected() const { return iconConnected_; }

 private:
  void Identify();
  void ShowStatus(const std::string& text);
  void ShowIcon(bool connected);

  InterfaceStatus& status_;
  ShowData& show_;
  DmxDevice& device_;
  WallClock wallClock_;
  ConsoleEvents* events_ = nullptr;
  std::function<void()> firstTick_;
  bool firstTickDone_ = false;
  bool shownOnce_ = false;
  bool previousConnected_ = false;
  std::string statusText_;
  bool iconConnected_ = false;
};

}  // namespace tavir
