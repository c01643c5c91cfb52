#pragma once

// Follows plug and unplug news on a thread of its own, for the driver's link and for Dualink alike:
// what an event means (see ActionForPlugEvent) is decided here, what to do about it by the owner.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "driver/transport/transport.h"

namespace tavir::vxusbdmx {

// The owner's side. Each is called on the watcher's thread.
struct PlugHandlers {
  // The place of the first box the owner opened; empty before any.
  std::function<std::string()> rememberedPlace;
  // Every event, before it is acted on.
  std::function<void()> onNews;
  std::function<void()> discover;
  std::function<void()> disconnect;
};

class PlugWatcher {
 public:
  PlugWatcher() = default;
  ~PlugWatcher() { Stop(); }
  PlugWatcher(const PlugWatcher&) = delete;
  PlugWatcher& operator=(const PlugWatcher&) = delete;

  // Starts following `monitor`; false when there is no monitor or no way to stop the thread again.
  // Throws std::system_error when the thread cannot start.
  bool Start(std::unique_ptr<PlugMonitor> monitor, PlugHandlers handlers);
  // Ends the thread and waits for it; nothing when it does not run.
  void Stop();

 private:
  void Run();

  int stopFd_ = -1;  // eventfd that ends the thread's poll
  std::unique_ptr<PlugMonitor> monitor_;
  PlugHandlers handlers_;
  std::thread thread_;
};

}  // namespace tavir::vxusbdmx
