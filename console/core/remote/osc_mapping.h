#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/core/remote/osc_message.h"
#include "console/core/remote/remote_action.h"
#include "console/core/remote/remote_state.h"

namespace tavir {

// The OSC address space. Every path starts with kOscRoot.
inline constexpr char kOscRoot[] = "/tavir/";

// What one OSC message asks of the server.
struct OscRequest {
  enum class Kind {
    kAction,       // run `action`
    kIgnored,      // a button's release (a transport message with the value 0): nothing to do
    kSubscribe,    // send the state to the sender, at `replyPort` (0: the port it sent from)
    kUnsubscribe,  // stop sending to the sender
    kInvalid,      // unknown path, wrong arguments or out of range: `error` says which
  };
  Kind kind = Kind::kInvalid;
  RemoteAction action;
  std::uint16_t replyPort = 0;
  std::string error;
};

// Maps a message to what it asks; pure, so every path and every bad argument is tested without a
// socket. A program name is checked to be a name (no path), not that it exists.
OscRequest MapOscMessage(const OscMessage& message);

// The state messages a subscriber gets: all of them when `before` is null (a new subscriber), else
// those whose value changed. The faders' levels only when `withLevels`.
std::vector<OscMessage> OscStateMessages(const RemoteState* before, const RemoteState& now, bool withLevels);

// The answer to a refused or invalid action: "/tavir/reply" with the outcome ("refused",
// "invalid", "busy") and then the console's messages or the error.
OscMessage OscReplyMessage(const RemoteReply& reply);

}  // namespace tavir
