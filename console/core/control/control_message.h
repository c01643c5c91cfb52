#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/core/playback/playback_engine.h"

namespace tavir {

// External control of playback: other programs stop, start and pause the console. The window layer
// receives the requests on its local control socket (or `tavir --send play|pause|stop`) and hands
// them here on its own thread.
enum class ControlCommand : int { Stop = 0, Play = 1, Pause = 2 };

// The control message's word parameter; requests carrying another one are not ours.
inline constexpr std::uint32_t kControlWParam = 0x7B;

// (wParam, lParam) of a control request: lParam 0 stops, 1 plays, 2 pauses; anything else is ignored.
std::optional<ControlCommand> DecodeControlMessage(std::uint32_t wParam, std::int64_t lParam);
// "play", "pause" or "stop" (any case), as the command line sends them.
std::optional<ControlCommand> ParseControlWord(std::string_view word);

void RunControlCommand(PlaybackEngine& engine, ControlCommand command);
// Decodes and runs a control request; false when it was ignored.
bool HandleControlMessage(PlaybackEngine& engine, std::uint32_t wParam, std::int64_t lParam);

}  // namespace tavir
