/*
 * Turns the console's state, action replies, early errors, program names and show-list rows into
 * the JSON texts the HTTP server and WebSocket send, and builds the OpenAPI 3.0 description of the
 * /api/v1 endpoints. Every text goes through Dump, so all share one compact form and one way of
 * handling bytes that are not UTF-8.
 */
#include "console/core/remote/remote_json.h"

#include <nlohmann/json.hpp>

namespace tavir {

namespace {

using Json = nlohmann::json;

// Texts come from file names and the console; a byte that is not UTF-8 becomes U+FFFD rather
// than failing the whole reply.
std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Anything other than done, refused or invalid, kBusy included, maps to 503.
int RemoteHttpStatus(RemoteOutcome outcome) {
  switch (outcome) {
    case RemoteOutcome::kDone:
      return 200;
    case RemoteOutcome::kRefused:
      return 409;
    case RemoteOutcome::kInvalid:
      return 400;
    default:
      return 503;
  }
}

// The pusher compares these texts to decide whether to push, so a change in any field here,
// including the fader levels when withLevels is set, causes a push.
std::string RemoteStateJson(const RemoteState& state, bool withLevels) {
  Json json{{"type", "state"},
            {"play", RemotePlayName(state.play)},
            {"program", state.program},
            {"step", state.stepCounter},
            {"timeMs", state.timePointMs},
            {"master", state.master},
            {"blackout", state.blackout},
            {"workMode", state.workMode},
            {"boxStatus", state.boxStatus},
            {"boxConnected", state.boxConnected},
            {"showListPlaying", state.showListPlaying}};
  if (withLevels) {
    json["firstFaderChannel"] = state.firstFaderChannel;
    json["faderLevels"] = state.faderLevels;
  }
  return Dump(json);
}

std::string RemoteReplyJson(const RemoteReply& reply) {
  // "messages" is always present, as an empty array when the console said nothing; "error" appears
  // only when it has text.
  Json json{{"outcome", RemoteOutcomeName(reply.outcome)}, {"messages", reply.messages}};
  if (!reply.error.empty()) json["error"] = reply.error;
  return Dump(json);
}

std::string RemoteErrorJson(const std::string& error) {
  return Dump(Json{{"error", error}});
}

std::string RemoteProgramsJson(const std::vector<std::string>& names) {
  return Dump(Json{{"programs", names}});
}

std::string RemoteShowListJson(const std::vector<std::string>& rows) {
  Json list = Json::array();
  // Rows are numbered from 1, as kShowListPlay takes them: {"A","B"} gives
  // [{"row":1,"program":"A"},{"row":2,"program":"B"}].
  for (std::size_t i = 0; i < rows.size(); ++i) list.push_back({{"row", i + 1}, {"program", rows[i]}});
  return Dump(Json{{"rows", list}});
}

std::string RemoteApiDescription() {
  // The same Reply response is used for 200 and for 409.
  const Json reply{
      {"description", "done (200) or refused (409), with what the console said"},
      {"content", {{"application/json", {{"schema", {{"$ref", "#/components/schemas/Reply"}}}}}}}};
  // The error responses shared by every POST operation.
  const Json errors{{"400", {{"description", "malformed JSON, an unknown field or a value out of range"}}},
                    {"401", {{"description", "a valid X-Tavir-Key is required"}}},
                    {"403", {{"description", "another site's page, or the network is not allowed"}}},
                    {"413", {{"description", "the body is too large"}}},
                    {"429", {{"description", "too many requests from this client"}}},
                    {"503", {{"description", "the console is busy"}}}};
  // For example, integer(0, 255) gives {"type":"integer","minimum":0,"maximum":255}.
  auto integer = [](int low, int high) {
    return Json{{"type", "integer"}, {"minimum", low}, {"maximum", high}};
  };
  // Every property is required except "answer", and additionalProperties false matches the 400
  // given for an unknown field; for /open-program the required list is ["name"].
  auto body = [](Json properties) {
    Json required = Json::array();
    for (const auto& [name, value] : properties.items()) {
      if (name != "answer") required.push_back(name);
    }
    return Json{{"required", true},
                {"content",
                 {{"application/json",
                   {{"schema",
                     {{"type", "object"},
                      {"additionalProperties", false},
                      {"required", required},
                      {"properties", properties}}}}}}}};
  };
  // Each POST gets its own copy of the errors plus the Reply responses; a nullptr body leaves
  // requestBody out, as for /play.
  auto post = [&](const char* summary, Json requestBody) {
    Json responses = errors;
    responses["200"] = reply;
    responses["409"] = reply;
    Json operation{{"summary", summary}, {"responses", responses}};
    if (!requestBody.is_null()) operation["requestBody"] = std::move(requestBody);
    return Json{{"post", operation}};
  };
  // A GET documents only its 200 response.
  auto get = [&](const char* summary) {
    return Json{{"get", {{"summary", summary}, {"responses", {{"200", {{"description", summary}}}}}}}};
  };
  // The paths are relative to the server URL /api/v1 given below.
  Json paths{
      {"/state", get("the console's state (the WebSocket pushes the same object)")},
      {"/programs", get("program names in TR-Chases/, the names open-program takes")},
      {"/showlist", get("the show list's rows")},
      {"/ws", get("WebSocket: {\"type\":\"state\",...} on every change; key in the query (?key=)")},
      {"/play", post("play", nullptr)},
      {"/pause", post("pause", nullptr)},
      {"/stop", post("stop", nullptr)},
      {"/play-row", post("play from a scene row (1-based)", body({{"row", integer(1, 3000)}}))},
      {"/open-program",
       post("open a program by name; \"answer\" answers the console's question, if it asks one",
            body({{"name", {{"type", "string"}}}, {"answer", {{"type", "boolean"}}}}))},
      {"/master", post("set the master level", body({{"level", integer(0, 255)}}))},
      {"/blackout", post("blackout on or off", body({{"on", {{"type", "boolean"}}}}))},
      {"/channel",
       post("move a channel's fader",
            body({{"universe", integer(1, 2)}, {"channel", integer(1, 512)}, {"level", integer(0, 255)}}))},
      {"/showlist/play", post("play a row of the show list", body({{"row", integer(1, 20)}}))},
      {"/showlist/stop", post("stop the show list", nullptr)},
  };
  // The top-level "security" applies the X-Tavir-Key header scheme to every operation.
  const Json description{
      {"openapi", "3.0.3"},
      {"info", {{"title", "TAVIR remote control"}, {"version", "1"}}},
      {"servers", {{{"url", "/api/v1"}}}},
      {"components",
       {{"securitySchemes", {{"key", {{"type", "apiKey"}, {"in", "header"}, {"name", "X-Tavir-Key"}}}}},
        {"schemas",
         {{"Reply",
           {{"type", "object"},
            {"properties",
             {{"outcome", {{"type", "string"}, {"enum", {"done", "refused", "invalid", "busy"}}}},
              {"messages", {{"type", "array"}, {"items", {{"type", "string"}}}}},
              {"error", {{"type", "string"}}}}}}}}}}},
      {"security", {{{"key", Json::array()}}}},
      {"paths", paths}};
  return Dump(description);
}

}  // namespace tavir
