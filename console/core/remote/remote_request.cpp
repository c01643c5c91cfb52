/*
 * Decides what the HTTP server does with a request from the request's fields alone, and never
 * touches the console. It checks the peer and the key, then the Host and Origin headers, then the
 * route, then the method, and last the body. The result is a RemoteRequestCheck. Action paths are
 * matched after the /api/v1/ prefix is stripped, while read paths are compared whole. An action
 * body is parsed with nlohmann::json without exceptions and checked against the field set for its
 * verb. BodyReader then copies it into a RemoteAction, with ranges taken from the scene, universe
 * and show list sizes.
 */
#include "console/core/remote/remote_request.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "console/core/remote/remote_access_key.h"
#include "console/core/show/scene_list.h"
#include "console/core/show/universe_buffer.h"
#include "console/core/showlist/show_list_file.h"

namespace tavir {

namespace {

using Json = nlohmann::json;

// Stripped from the front of the path before it is compared with kActionPaths; read paths carry it
// in full.
constexpr std::string_view kApi = "/api/v1/";
// A program's file name, at most what a file system takes.
constexpr std::size_t kMaxProgramName = 255;

struct ActionPath {
  std::string_view path;
  RemoteVerb verb;
};

constexpr std::array kActionPaths{
    ActionPath{"play", RemoteVerb::kPlay},
    ActionPath{"pause", RemoteVerb::kPause},
    ActionPath{"stop", RemoteVerb::kStop},
    ActionPath{"play-row", RemoteVerb::kPlayFromRow},
    ActionPath{"open-program", RemoteVerb::kOpenProgram},
    ActionPath{"master", RemoteVerb::kSetMaster},
    ActionPath{"blackout", RemoteVerb::kSetBlackout},
    ActionPath{"channel", RemoteVerb::kSetChannel},
    ActionPath{"showlist/play", RemoteVerb::kShowListPlay},
    ActionPath{"showlist/stop", RemoteVerb::kShowListStop},
};

struct ReadPath {
  std::string_view path;
  RemoteRoute route;
};

// Matched exactly, so "/api/v1/state/" with a trailing slash or any other spelling finds no route
// and gets 404.
constexpr std::array kReadPaths{
    ReadPath{"/", RemoteRoute::kPage},
    ReadPath{"/api/v1/state", RemoteRoute::kState},
    ReadPath{"/api/v1/programs", RemoteRoute::kPrograms},
    ReadPath{"/api/v1/showlist", RemoteRoute::kShowList},
    ReadPath{"/api/v1/openapi.json", RemoteRoute::kDescription},
    ReadPath{"/api/v1/ws", RemoteRoute::kWebSocket},
};

// The route stays at its default of kState, so callers must look at status before route.
RemoteRequestCheck Fail(int status, std::string error) {
  RemoteRequestCheck check;
  check.status = status;
  check.error = std::move(error);
  return check;
}

// Lengths are compared first so std::equal stays in bounds, and the bytes go through unsigned char
// because tolower is undefined on negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The host name of a Host header, without the port.
std::string_view HostName(std::string_view host) {
  // An IPv6 literal keeps its brackets: "[::1]:8080" gives "[::1]", which LoopbackHost compares as
  // written. Without a closing bracket the whole text is returned.
  if (host.starts_with('[')) {
    const auto end = host.find(']');
    return end == std::string_view::npos ? host : host.substr(0, end + 1);
  }
  // "localhost:8080" gives "localhost". With no colon, find gives npos and substr takes
  // everything.
  return host.substr(0, host.find(':'));
}

// A page elsewhere that makes the browser send to a loopback name gets its own name in Host (DNS
// rebinding), so a request without the key must name loopback.
bool LoopbackHost(std::string_view host) {
  const std::string_view name = HostName(host);
  return EqualsIgnoringCase(name, "localhost") || name == "[::1]" || IsLoopbackIpv4(name);
}

// Browsers name the page that sent a request in Origin; only the console's own page may.
bool SameOrigin(std::string_view origin, std::string_view host) {
  constexpr std::string_view kScheme = "http://";
  return origin.size() == kScheme.size() + host.size() &&
         EqualsIgnoringCase(origin.substr(0, kScheme.size()), kScheme) &&
         EqualsIgnoringCase(origin.substr(kScheme.size()), host);
}

// The first pair whose name matches exactly wins, and its value comes back undecoded. In
// "keyx=1&key=abc", "keyx" fails the '=' check, so the result is "abc". "key=" gives an empty
// value, which then counts as no key.
std::string_view QueryParameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return {};
}

std::optional<RemoteVerb> ActionVerb(std::string_view path) {
  if (!path.starts_with(kApi)) return std::nullopt;
  path.remove_prefix(kApi.size());
  for (const ActionPath& action : kActionPaths) {
    if (action.path == path) return action.verb;
  }
  return std::nullopt;
}

std::optional<RemoteRoute> ReadRoute(std::string_view path) {
  for (const ReadPath& read : kReadPaths) {
    if (read.path == path) return read.route;
  }
  return std::nullopt;
}

// --- bodies

class BodyReader {
 public:
  BodyReader(const Json& body, std::string& error) : body_(body), error_(error) {}

  // The number is read as int64 and range-checked before it is narrowed, with inclusive bounds. A
  // JSON float such as 3.0 is not an integer and fails.
  bool Int(const char* name, int low, int high, int& value) {
    const auto found = body_.find(name);
    if (found == body_.end()) return Missing(name);
    if (!found->is_number_integer()) return Wrong(name, "an integer");
    const auto number = found->get<std::int64_t>();
    if (number < low || number > high) {
      error_ = std::string("\"") + name + "\" must be " + std::to_string(low) + ".." + std::to_string(high);
      return false;
    }
    value = static_cast<int>(number);
    return true;
  }

  bool Bool(const char* name, bool& value) {
    const auto found = body_.find(name);
    if (found == body_.end()) return Missing(name);
    if (!found->is_boolean()) return Wrong(name, "true or false");
    value = found->get<bool>();
    return true;
  }

  // An absent field leaves value as it was, which is nullopt after the reset in
  // ParseRemoteActionBody. A present field that is not a boolean fails.
  bool OptionalBool(const char* name, std::optional<bool>& value) {
    if (!body_.contains(name)) return true;
    bool given = false;
    if (!Bool(name, given)) return false;
    value = given;
    return true;
  }

  bool String(const char* name, std::string& value) {
    const auto found = body_.find(name);
    if (found == body_.end()) return Missing(name);
    if (!found->is_string()) return Wrong(name, "a string");
    value = found->get<std::string>();
    return true;
  }

 private:
  bool Missing(const char* name) {
    error_ = std::string("\"") + name + "\" is missing";
    return false;
  }
  bool Wrong(const char* name, const char* kind) {
    error_ = std::string("\"") + name + "\" must be " + kind;
    return false;
  }

  const Json& body_;
  std::string& error_;
};

// An empty set means that any field at all fails, so play, pause, stop and showlist/stop take only
// "" or "{}".
std::set<std::string_view> FieldsOf(RemoteVerb verb) {
  switch (verb) {
    case RemoteVerb::kPlayFromRow:
    case RemoteVerb::kShowListPlay:
      return {"row"};
    case RemoteVerb::kOpenProgram:
      return {"name", "answer"};
    case RemoteVerb::kSetMaster:
      return {"level"};
    case RemoteVerb::kSetBlackout:
      return {"on"};
    case RemoteVerb::kSetChannel:
      return {"universe", "channel", "level"};
    default:
      return {};
  }
}

// A file name in "TR-Chases/", never a way out of it.
bool PlainFileName(std::string_view name) {
  // The length is counted in bytes. "../x" fails on its '/', and names made only of dots other
  // than "." and ".." pass.
  if (name.empty() || name.size() > kMaxProgramName || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; });
}

}  // namespace

bool ParseRemoteActionBody(RemoteVerb verb, std::string_view body, RemoteAction& action, std::string& error) {
  // The action is reset first, so nothing from a previous action survives a failure part-way
  // through.
  action = RemoteAction{};
  action.verb = verb;
  // An empty or all-whitespace body counts as "{}". With exceptions off, bad JSON comes back as a
  // discarded value.
  const bool blank = std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); });
  const Json json = blank ? Json::object() : Json::parse(body, nullptr, false);
  if (json.is_discarded()) {
    error = "the body is not valid JSON";
    return false;
  }
  if (!json.is_object()) {
    error = "the body must be a JSON object";
    return false;
  }
  // Every field name is checked before any value is read. For example, {"level": 5, "x": 1} fails
  // on "x" even though its level is valid.
  const auto fields = FieldsOf(verb);
  for (const auto& [name, value] : json.items()) {
    if (!fields.contains(name)) {
      error = "unknown field \"" + name + "\"";
      return false;
    }
  }
  BodyReader read(json, error);
  constexpr int kLevelMax = 255;
  // Each verb's case returns. The error after the switch is reached only by a value outside the
  // enum.
  switch (verb) {
    case RemoteVerb::kPlay:
    case RemoteVerb::kPause:
    case RemoteVerb::kStop:
    case RemoteVerb::kShowListStop:
      return true;
    case RemoteVerb::kPlayFromRow:
      return read.Int("row", 1, static_cast<int>(kSceneListCapacity), action.row);
    case RemoteVerb::kShowListPlay:
      return read.Int("row", 1, static_cast<int>(kShowListRows), action.row);
    case RemoteVerb::kSetMaster:
      return read.Int("level", 0, kLevelMax, action.level);
    case RemoteVerb::kSetBlackout:
      return read.Bool("on", action.on);
    case RemoteVerb::kSetChannel:
      // The reads stop at the first bad field, so the error names universe, then channel, then
      // level.
      return read.Int("universe", 1, static_cast<int>(kSceneUniverses), action.universe) &&
             read.Int("channel", 1, static_cast<int>(kChannelsPerUniverse), action.channel) &&
             read.Int("level", 0, kLevelMax, action.level);
    case RemoteVerb::kOpenProgram:
      if (!read.String("name", action.program) || !read.OptionalBool("answer", action.answer)) return false;
      if (!PlainFileName(action.program)) {
        error = "\"name\" must be a program's file name from /api/v1/programs, not a path";
        return false;
      }
      return true;
  }
  error = "unknown action";
  return false;
}

// inet_pton with AF_INET takes only four dotted decimal parts, so "127.0.0.1.example" fails. The
// copy into std::string supplies the terminating null that c_str needs.
bool IsLoopbackIpv4(std::string_view text) {
  in_addr address{};
  return inet_pton(AF_INET, std::string(text).c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

RemoteRequestCheck CheckRemoteRequest(const RemoteHttpRequest& request, const RemoteAccess& access) {
  // Checked before the key, so a non-loopback peer is refused while network access is off,
  // whatever it sends.
  if (!request.loopbackPeer && !access.allowNetwork) return Fail(403, "only this computer may connect");
  // A WebSocket upgrade without the header falls back to the query parameter. For every other
  // request, only the header counts.
  const std::string_view key = request.webSocket && request.key.empty()
                                   ? QueryParameter(request.query, kRemoteKeyParameter)
                                   : request.key;
  // An empty configured key never matches, so a keyless setup only lets through the unkeyed
  // loopback requests below.
  const bool keyed = !key.empty() && !access.key.empty() && RemoteKeyMatches(access.key, key);
  const auto action = ActionVerb(request.path);
  const auto read = ReadRoute(request.path);
  if (!action && !read) return Fail(404, "no such resource");
  // The page holds no secret: it takes the key from its own address.
  const bool page = read == RemoteRoute::kPage;
  if (!page && !keyed) {
    // A wrong key gets 401 even from loopback. Only a request that gives no key at all may fall
    // back to the loopback rules.
    if (!key.empty() || !request.loopbackPeer) return Fail(401, "a valid access key is required");
    if (!LoopbackHost(request.host)) return Fail(403, "a request without the key must name this computer");
  }
  // Opening a socket counts as a change. A request without Origin passes, since non-browser
  // clients send none.
  const bool changes = action.has_value() || request.webSocket;
  if (changes && !request.origin.empty() && !SameOrigin(request.origin, request.host)) {
    return Fail(403, "requests from another site's page are refused");
  }
  // An upgrade to any path other than the socket's gets 404. A plain request to the socket path
  // gets 426.
  if (request.webSocket != (read == RemoteRoute::kWebSocket)) {
    return Fail(request.webSocket ? 404 : 426,
                request.webSocket ? "no WebSocket here" : "use a WebSocket here");
  }
  if (read) {
    if (request.method != "GET") return Fail(405, "use GET here");
    RemoteRequestCheck check;
    check.route = *read;
    return check;
  }
  if (request.method != "POST") return Fail(405, "use POST here");
  // Both the declared Content-Length and the body actually received must fit within
  // kRemoteMaxBody.
  if (request.bodyLength > kRemoteMaxBody || request.body.size() > kRemoteMaxBody) {
    return Fail(413, "the body is larger than " + std::to_string(kRemoteMaxBody) + " bytes");
  }
  RemoteRequestCheck check;
  check.route = RemoteRoute::kAction;
  // On a parse failure the route is still kAction, but status 400 makes the server answer with the
  // error instead.
  if (!ParseRemoteActionBody(*action, request.body, check.action, check.error)) check.status = 400;
  return check;
}

}  // namespace tavir
