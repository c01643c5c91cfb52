/*
 * Reads the systemd watchdog period once when constructed and passes state messages to systemd
 * through sd_notify; KeepAlive compares the loop's monotonic time with the time of the last ping
 * it sent.
 */
#include "console/player/service_notifier.h"

#include <systemd/sd-daemon.h>

namespace tavir {

ServiceNotifier::ServiceNotifier() {
  std::uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) > 0) watchdogMs_ = usec / 1000;
}

void ServiceNotifier::Ready(const std::string& status) {
  const std::string message = "READY=1\nSTATUS=" + status;
  sd_notify(0, message.c_str());
}

void ServiceNotifier::Reloading() {
  sd_notify(0, "RELOADING=1");
}

void ServiceNotifier::Stopping() {
  sd_notify(0, "STOPPING=1");
}

void ServiceNotifier::KeepAlive(std::uint64_t monotonicMs) {
  // A 10,000,000 µs watchdog gives watchdogMs_ 10000, so a ping goes out only once 5000 ms have
  // passed since the last one.
  if (watchdogMs_ == 0 || monotonicMs - lastKeepAliveMs_ < watchdogMs_ / 2) return;
  lastKeepAliveMs_ = monotonicMs;
  sd_notify(0, "WATCHDOG=1");
}

}  // namespace tavir
