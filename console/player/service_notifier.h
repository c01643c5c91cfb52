#pragma once

#include <cstdint>
#include <string>

namespace tavir {

// What systemd learns from the player (sd_notify): ready, reloading, stopping, and the watchdog's
// keep-alive. Outside a service (no NOTIFY_SOCKET) every call does nothing.
class ServiceNotifier {
 public:
  ServiceNotifier();

  void Ready(const std::string& status);
  void Reloading();
  void Stopping();
  // Sends the keep-alive when half the watchdog period has passed since the last one.
  void KeepAlive(std::uint64_t monotonicMs);
  // How often the loop must turn for the watchdog; 0 without one.
  std::uint64_t watchdogMs() const { return watchdogMs_; }

 private:
  std::uint64_t watchdogMs_ = 0;
  std::uint64_t lastKeepAliveMs_ = 0;
};

}  // namespace tavir
