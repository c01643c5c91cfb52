/*
 * Turns control requests into play, pause or stop and runs them on the playback engine. A request
 * arrives either as a word and lParam pair, decoded by DecodeControlMessage, or as a word from the
 * command line or socket, parsed by ParseControlWord. Both give a ControlCommand that
 * RunControlCommand passes to the engine.
 */
#include "console/core/control/control_message.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavir {

std::optional<ControlCommand> DecodeControlMessage(std::uint32_t wParam, std::int64_t lParam) {
  // Any other word parameter means the request is ignored, whatever lParam holds.
  if (wParam != kControlWParam) return std::nullopt;
  switch (lParam) {
    case 0: return ControlCommand::Stop;
    case 1: return ControlCommand::Play;
    case 2: return ControlCommand::Pause;
    default: return std::nullopt;
  }
}

std::optional<ControlCommand> ParseControlWord(std::string_view word) {
  std::string lower(word);
  // Each character goes through unsigned char so std::tolower never sees a negative value.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "stop") return ControlCommand::Stop;
  if (lower == "play") return ControlCommand::Play;
  if (lower == "pause") return ControlCommand::Pause;
  return std::nullopt;
}

void RunControlCommand(PlaybackEngine& engine, ControlCommand command) {
  switch (command) {
    case ControlCommand::Stop: engine.Stop(); break;
    case ControlCommand::Play: engine.Play(); break;
    case ControlCommand::Pause: engine.Pause(); break;
  }
}

// True only when the request decoded and the command was passed to the engine.
bool HandleControlMessage(PlaybackEngine& engine, std::uint32_t wParam, std::int64_t lParam) {
  const auto command = DecodeControlMessage(wParam, lParam);
  if (!command) return false;
  RunControlCommand(engine, *command);
  return true;
}

}  // namespace tavir
