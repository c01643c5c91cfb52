#include "console/core/timers/timer_commands.h"

namespace tavir {

std::optional<std::size_t> TimerCommandIndex(std::uint8_t code) {
  for (std::size_t i = 0; i < kTimerCommands.size(); ++i) {
    if (kTimerCommands[i].code == code) return i;
  }
  return std::nullopt;
}

std::uint8_t TimerCommandShown(std::uint8_t code) {
  return code == 0 ? kDefaultTimerCommand : code;
}

std::string TimerCommandText(std::uint8_t code) {
  code = TimerCommandShown(code);
  if (const auto index = TimerCommandIndex(code)) return std::string(kTimerCommands[*index].text);
  return std::to_string(code);
}

}  // namespace tavir
