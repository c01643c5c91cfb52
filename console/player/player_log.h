#pragma once

#include <mutex>
#include <ostream>
#include <string_view>

namespace tavir {

// Syslog priorities: the journal reads a "<N>" prefix on each line of standard error as the level.
enum class LogLevel : int { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

// The player's log: one line per event, each with its level prefix. Any thread may write.
class PlayerLog {
 public:
  explicit PlayerLog(std::ostream& out) : out_(out) {}
  void Write(LogLevel level, std::string_view text);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace tavir
