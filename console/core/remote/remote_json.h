#pragma once

#include <string>
#include <vector>

#include "console/core/remote/remote_action.h"
#include "console/core/remote/remote_state.h"

namespace tavir {

// The HTTP status of a reply: 200 done, 409 refused, 400 invalid, 503 busy.
int RemoteHttpStatus(RemoteOutcome outcome);

// {"type":"state", ...}; the fader levels only when `withLevels`.
std::string RemoteStateJson(const RemoteState& state, bool withLevels);
// {"outcome":"done"|"refused"|..., "messages":[...], "error":"..."}
std::string RemoteReplyJson(const RemoteReply& reply);
// {"error":"..."} for requests refused before they reached the console.
std::string RemoteErrorJson(const std::string& error);
// {"programs":[...]} and {"rows":[{"row":1,"program":"..."}, ...]}.
std::string RemoteProgramsJson(const std::vector<std::string>& names);
std::string RemoteShowListJson(const std::vector<std::string>& rows);
// The API's machine-readable description (OpenAPI 3.0).
std::string RemoteApiDescription();

}  // namespace tavir
