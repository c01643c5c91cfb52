#include "sim/sim_program.h"

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavir::sim {

int UsageError(std::string_view program, const std::string& message) {
  const std::string name(program);
  std::fprintf(stderr, "%s: %s\n(see %s --help)\n", name.c_str(), message.c_str(), name.c_str());
  return 2;
}

std::optional<double> ParseDuration(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

void StopSignals::Wait(double seconds) const {
  timespec wait{};
  if (seconds > 0) {
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
  }
  for (;;) {
    const int sig = seconds > 0 ? sigtimedwait(&signals_, nullptr, &wait) : sigwaitinfo(&signals_, nullptr);
    if (sig >= 0 || errno == EAGAIN) return;  // a signal, or the time is over; EINTR waits on
  }
}

}  // namespace tavir::sim
