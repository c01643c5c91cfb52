// Every HTTP request a remote client sends goes through CheckRemoteRequest before anything else;
// whatever it is sent, it answers one of the API's statuses, never lets a request from another
// host past without the key, and hands on only actions whose values are in range.
//
// Input: one byte of flags (loopback peer, network allowed, WebSocket upgrade), then the method,
// path, query, Host, Origin, key and body, separated by newlines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/core/remote/remote_access_key.h"
#include "console/core/remote/remote_request.h"

using namespace tavir;

namespace {

constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";

std::string_view NextField(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

bool KnownStatus(int status) {
  for (int known : {0, 400, 401, 403, 404, 405, 413, 426}) {
    if (status == known) return true;
  }
  return false;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

bool ActionInRange(const RemoteAction& action) {
  switch (action.verb) {
    case RemoteVerb::kPlayFromRow: return InRange(action.row, 1, 3000);
    case RemoteVerb::kShowListPlay: return InRange(action.row, 1, 20);
    case RemoteVerb::kSetMaster: return InRange(action.level, 0, 255);
    case RemoteVerb::kSetChannel:
      return InRange(action.universe, 1, 2) && InRange(action.channel, 1, 512) && InRange(action.level, 0, 255);
    case RemoteVerb::kOpenProgram:
      return !action.program.empty() && action.program.find('/') == std::string::npos &&
             action.program.find('\\') == std::string::npos && action.program != "..";
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  RemoteHttpRequest request;
  request.loopbackPeer = (flags & 1) != 0;
  request.webSocket = (flags & 4) != 0;
  request.method = NextField(rest);
  request.path = NextField(rest);
  request.query = NextField(rest);
  request.host = NextField(rest);
  request.origin = NextField(rest);
  request.key = NextField(rest);
  request.body = rest;
  request.bodyLength = rest.size();
  const RemoteAccess access{(flags & 2) != 0, kKey};
  const RemoteRequestCheck check = CheckRemoteRequest(request, access);
  if (!KnownStatus(check.status)) std::abort();
  if (check.status != 0 && check.error.empty()) std::abort();
  if (check.status == 0 && !request.loopbackPeer) {
    if (!access.allowNetwork) std::abort();
    const bool keyed = RemoteKeyMatches(kKey, request.key) || request.webSocket;
    if (check.route != RemoteRoute::kPage && !keyed) std::abort();
  }
  if (check.status == 0 && check.route == RemoteRoute::kAction) {
    if (request.method != "POST" || request.body.size() > kRemoteMaxBody || !ActionInRange(check.action)) std::abort();
  }
  return 0;
}
