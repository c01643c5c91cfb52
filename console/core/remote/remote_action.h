#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavir {

// What a remote client (HTTP, WebSocket, OSC) may ask of the console. Every interface parses and
// checks its requests into one of these; the console runs them through the same commands and
// refusals as its window.
enum class RemoteVerb {
  kPlay,
  kPause,
  kStop,
  kPlayFromRow,   // row: 1-based scene row of the open program
  kOpenProgram,   // program: a name from RemoteConsole::ProgramNames(), never a path
  kSetMaster,     // level: 0..255
  kSetBlackout,   // on
  kSetChannel,    // universe 1..2, channel 1..512, level 0..255, as the operator's fader would
  kShowListPlay,  // row: 1-based row of the show list
  kShowListStop,
};

struct RemoteAction {
  RemoteVerb verb = RemoteVerb::kStop;
  int row = 0;
  std::string program;
  int level = 0;
  bool on = false;
  int universe = 1;
  int channel = 1;
  // The answer to a question the command would ask the operator. A remote action never opens a
  // window: without an answer such an action is refused and the question is given in the reply.
  std::optional<bool> answer;
};

enum class RemoteOutcome {
  kDone,     // ran; `messages` holds what the console said to the operator, if anything
  kRefused,  // the console refused it (say "请先停止播放！"), or it needs an answer it was not given
  kInvalid,  // malformed or out of range: nothing was changed
  kBusy,     // the console did not take it in time (shutting down, or too many waiting)
};

// "done", "refused", "invalid" or "busy", as the API and OSC name an outcome.
inline const char* RemoteOutcomeName(RemoteOutcome outcome) {
  switch (outcome) {
    case RemoteOutcome::kDone:
      return "done";
    case RemoteOutcome::kRefused:
      return "refused";
    case RemoteOutcome::kInvalid:
      return "invalid";
    case RemoteOutcome::kBusy:
      break;
  }
  return "busy";
}

struct RemoteReply {
  RemoteOutcome outcome = RemoteOutcome::kDone;
  // The console's own texts (messages, and the question when one was not answered).
  std::vector<std::string> messages;
  // For kInvalid and kBusy: what was wrong, for the client's developer.
  std::string error;
};

}  // namespace tavir
