#pragma once

// What the simulator programs share around their servers: the usage error, the --duration value,
// and running until a stop signal or the duration ends them.

#include <signal.h>

#include <optional>
#include <string>
#include <string_view>

namespace tavir::sim {

// "PROGRAM: message" and a pointer to --help on standard error; the exit status of bad usage.
int UsageError(std::string_view program, const std::string& message);

// A --duration value in seconds (0 or more); nothing for anything else.
std::optional<double> ParseDuration(const std::string& text);

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and so in every thread it starts later:
// made before a server starts its threads, only Wait ever takes them.
class StopSignals {
 public:
  StopSignals();
  // Until a stop signal comes or, when `seconds` is above 0, that many seconds have passed.
  void Wait(double seconds) const;

 private:
  sigset_t signals_;
};

}  // namespace tavir::sim
