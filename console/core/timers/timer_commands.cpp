#include "console/core/timers/timer_commands.h"

namespace tavir {

std::optional<std::size_t> TimerCommandIndex(std::uint8_t code) {
  for (std::size_t i = 0; i < kTimerCommands.size(); ++i) {
    if (kTimerCommands[i].code == code) return i;
  }
  return std::nullopt;
}

std::string TimerCommandText(std::uint8_t code) {
  if (const auto index = TimerCommandIndex(code)) return std::string(kTimerCommands[*index].text);
  return std::to_string(code);
}

}  // namespace tavir
