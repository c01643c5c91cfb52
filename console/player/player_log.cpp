/*
 * Writes each line with its syslog prefix under a mutex and flushes it at once, so lines from
 * different threads never interleave.
 */
#include "console/player/player_log.h"

namespace tavir {

void PlayerLog::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  out_ << '<' << static_cast<int>(level) << '>' << text << '\n';
  out_.flush();
}

}  // namespace tavir
