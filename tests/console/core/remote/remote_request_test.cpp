/*
 * Checks the gate in front of the remote API and the parsing of action bodies. CheckRemoteRequest
 * takes a RemoteHttpRequest and a RemoteAccess and returns a status, 0 when accepted and an error
 * text otherwise. The tables cover loopback and network peers, keys in a header or in the
 * WebSocket query, Host and Origin checks, methods, paths and body size. ParseRemoteActionBody
 * then turns a verb and its JSON body into a RemoteAction, refusing unknown fields, wrong types
 * and out-of-range values with a message that names the rule.
 */
#include "console/core/remote/remote_request.h"

#include <gtest/gtest.h>

#include <string>

namespace tavir {
namespace {

// The key the console holds; cases try this exact key, one that differs in its last character, a
// short prefix of it, and no key at all.
constexpr char kKey[] = "00112233445566778899aabbccddeeff";

// One request and its expected outcome. The defaults make a plain loopback request with no key, no
// Origin and the console's own address as Host, which the gate accepts, so each case sets only
// what it changes.
struct RequestCase {
  const char* what;
  const char* method;
  const char* path;
  const char* body = "";
  bool loopback = true;
  bool allowNetwork = false;
  const char* key = "";
  const char* host = "127.0.0.1:9090";
  const char* origin = "";
  bool webSocket = false;
  const char* query = "";
  int status = 0;  // expected; 0 = accepted
  const char* errorPart = "";
};

// bodyLength is set to the body's size, so a case meets the length limit only through a body that
// really is that long.
RemoteRequestCheck Check(const RequestCase& c) {
  RemoteHttpRequest request;
  request.method = c.method;
  request.path = c.path;
  request.query = c.query;
  request.host = c.host;
  request.origin = c.origin;
  request.key = c.key;
  request.webSocket = c.webSocket;
  request.loopbackPeer = c.loopback;
  request.body = c.body;
  request.bodyLength = request.body.size();
  // RemoteAccess takes the case's network switch and always the same key.
  return CheckRemoteRequest(request, RemoteAccess{c.allowNetwork, kKey});
}

// Rows are positional (method, path, body, loopback, allowNetwork, key, host, origin, webSocket,
// query, status, errorPart), so a refused case spells out every default before its status.
TEST(RemoteRequestTest, AccessMethodsPathsAndBodies) {
  // One byte over the limit, so the 413 case sits just past the boundary.
  const std::string big(kRemoteMaxBody + 1, ' ');
  const RequestCase cases[] = {
      {"state from loopback", "GET", "/api/v1/state"},
      {"the page", "GET", "/"},
      {"play, no body", "POST", "/api/v1/play"},
      {"play, empty object", "POST", "/api/v1/play", "{}"},
      {"wrong method", "GET", "/api/v1/play", "", true, false, "", "127.0.0.1:9090", "", false, "", 405,
       "POST"},
      {"wrong method on a read", "POST", "/api/v1/state", "", true, false, "", "127.0.0.1:9090", "", false,
       "", 405},
      {"unknown path", "GET", "/api/v1/nothing", "", true, false, "", "127.0.0.1:9090", "", false, "", 404},
      {"a path outside", "GET", "/../etc/passwd", "", true, false, "", "127.0.0.1:9090", "", false, "", 404},
      {"network not allowed", "GET", "/api/v1/state", "", false, false, kKey, "10.0.0.1:9090", "", false, "",
       403},
      {"network, no key", "GET", "/api/v1/state", "", false, true, "", "10.0.0.1:9090", "", false, "", 401,
       "key"},
      {"network, wrong key", "GET", "/api/v1/state", "", false, true, "00112233445566778899aabbccddeefe",
       "10.0.0.1:9090", "", false, "", 401},
      {"network, short key", "GET", "/api/v1/state", "", false, true, "0011", "10.0.0.1:9090", "", false, "",
       401},
      {"network, key", "GET", "/api/v1/state", "", false, true, kKey, "10.0.0.1:9090"},
      {"network, the page needs no key", "GET", "/", "", false, true, "", "10.0.0.1:9090"},
      {"loopback, wrong key", "GET", "/api/v1/state", "", true, false, "bad", "127.0.0.1:9090", "", false, "",
       401},
      {"loopback peer naming another host", "POST", "/api/v1/play", "", true, false, "", "evil.example:9090",
       "", false, "", 403},
      {"loopback peer naming a look-alike host, from its own page", "POST", "/api/v1/play", "", true, false,
       "", "127.0.0.1.attacker.example:9090", "http://127.0.0.1.attacker.example:9090", false, "", 403,
       "name this computer"},
      {"loopback peer naming 127.0.0.2", "POST", "/api/v1/play", "", true, false, "", "127.0.0.2:9090"},
      {"localhost host", "POST", "/api/v1/play", "", true, false, "", "LocalHost:9090"},
      {"another site's page", "POST", "/api/v1/stop", "", true, false, "", "127.0.0.1:9090",
       "http://evil.example", false, "", 403, "another site"},
      {"the console's own page", "POST", "/api/v1/stop", "", true, false, "", "127.0.0.1:9090",
       "http://127.0.0.1:9090"},
      {"ws", "GET", "/api/v1/ws", "", true, false, "", "127.0.0.1:9090", "", true},
      {"ws, foreign origin", "GET", "/api/v1/ws", "", true, false, "", "127.0.0.1:9090",
       "http://evil.example", true, "", 403},
      {"ws, key in the query", "GET", "/api/v1/ws", "", false, true, "", "10.0.0.1:9090",
       "http://10.0.0.1:9090", true, "a=1&key=00112233445566778899aabbccddeeff"},
      {"ws, no key", "GET", "/api/v1/ws", "", false, true, "", "10.0.0.1:9090", "", true, "a=1", 401},
      {"ws, a key prefix is not the parameter", "GET", "/api/v1/ws", "", false, true, "", "10.0.0.1:9090", "",
       true, "xkey=00112233445566778899aabbccddeeff", 401},
      {"plain GET of the ws path", "GET", "/api/v1/ws", "", true, false, "", "127.0.0.1:9090", "", false, "",
       426},
      {"upgrade elsewhere", "GET", "/api/v1/state", "", true, false, "", "127.0.0.1:9090", "", true, "", 404},
      {"oversized body", "POST", "/api/v1/master", big.c_str(), true, false, "", "127.0.0.1:9090", "", false,
       "", 413},
      {"malformed JSON", "POST", "/api/v1/master", "{\"level\":", true, false, "", "127.0.0.1:9090", "",
       false, "", 400, "not valid JSON"},
      {"not an object", "POST", "/api/v1/master", "[1]", true, false, "", "127.0.0.1:9090", "", false, "",
       400, "object"},
  };
  // errorPart defaults to empty, which find always locates at 0, so only cases that name a part
  // check the error text; every refused case must still carry some text.
  for (const RequestCase& c : cases) {
    const RemoteRequestCheck check = Check(c);
    EXPECT_EQ(check.status, c.status) << c.what << ": " << check.error;
    EXPECT_NE(check.error.find(c.errorPart), std::string::npos) << c.what << ": " << check.error;
    if (c.status != 0) {
      EXPECT_FALSE(check.error.empty()) << c.what;
    }
  }
}

// A verb with its raw body; errorPart is looked for only when valid is false.
struct BodyCase {
  RemoteVerb verb;
  const char* body;
  bool valid;
  const char* errorPart = "";
};

// Limits traced by the cases: play-row rows 1..3000, show list rows 1..20, master 0..255, universe
// 1..2 and channel 1..512. A number too large for an integer is refused with no particular text
// checked, and deep nesting is refused as JSON instead of being parsed.
TEST(RemoteRequestTest, ActionBodiesAreCheckedFieldByField) {
  const BodyCase cases[] = {
      {RemoteVerb::kPlay, "", true},
      {RemoteVerb::kPlay, " {} ", true},
      {RemoteVerb::kPlay, "{\"row\":1}", false, "unknown field \"row\""},
      {RemoteVerb::kPlayFromRow, "{\"row\":1}", true},
      {RemoteVerb::kPlayFromRow, "{\"row\":3000}", true},
      {RemoteVerb::kPlayFromRow, "{\"row\":3001}", false, "1..3000"},
      {RemoteVerb::kPlayFromRow, "{\"row\":0}", false, "1..3000"},
      {RemoteVerb::kPlayFromRow, "{\"row\":1.5}", false, "integer"},
      {RemoteVerb::kPlayFromRow, "{\"row\":\"1\"}", false, "integer"},
      {RemoteVerb::kPlayFromRow, "{\"row\":true}", false, "integer"},
      {RemoteVerb::kPlayFromRow, "{}", false, "\"row\" is missing"},
      {RemoteVerb::kPlayFromRow, "{\"row\":99999999999999999999}", false},
      {RemoteVerb::kSetMaster, "{\"level\":255}", true},
      {RemoteVerb::kSetMaster, "{\"level\":256}", false, "0..255"},
      {RemoteVerb::kSetMaster, "{\"level\":-1}", false, "0..255"},
      {RemoteVerb::kSetMaster, "{\"level\":1,\"level2\":2}", false, "unknown field"},
      {RemoteVerb::kSetBlackout, "{\"on\":true}", true},
      {RemoteVerb::kSetBlackout, "{\"on\":1}", false, "true or false"},
      {RemoteVerb::kSetChannel, "{\"universe\":2,\"channel\":512,\"level\":0}", true},
      {RemoteVerb::kSetChannel, "{\"universe\":3,\"channel\":1,\"level\":0}", false, "1..2"},
      {RemoteVerb::kSetChannel, "{\"universe\":1,\"channel\":513,\"level\":0}", false, "1..512"},
      {RemoteVerb::kSetChannel, "{\"universe\":1,\"channel\":1}", false, "\"level\" is missing"},
      {RemoteVerb::kShowListPlay, "{\"row\":20}", true},
      {RemoteVerb::kShowListPlay, "{\"row\":21}", false, "1..20"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"show.shw\"}", true},
      {RemoteVerb::kOpenProgram, "{\"name\":\"show.shw\",\"answer\":false}", true},
      {RemoteVerb::kOpenProgram, "{\"name\":\"show.shw\",\"answer\":\"yes\"}", false, "true or false"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"../Setting.ini\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"/etc/passwd\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"a\\\\b.shw\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"..\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"a\\u0000.shw\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":\"\"}", false, "not a path"},
      {RemoteVerb::kOpenProgram, "{\"name\":7}", false, "string"},
      {RemoteVerb::kShowListStop, "{\"a\":{\"b\":[1,2,{}]}}", false, "unknown field"},
      {RemoteVerb::kStop, "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", false, "JSON"},
  };
  for (const BodyCase& c : cases) {
    RemoteAction action;
    std::string error;
    // The result says whether the body is valid; the action or the error comes back through the
    // out parameters.
    const bool valid = ParseRemoteActionBody(c.verb, c.body, action, error);
    EXPECT_EQ(valid, c.valid) << c.body << ": " << error;
    // On success only the verb is compared here; the values themselves are checked in the next
    // test.
    if (c.valid) {
      EXPECT_EQ(action.verb, c.verb) << c.body;
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.body << ": " << error;
    }
  }
}

// One action object is reused across three parses, so the last parse also proves that a body
// without answer clears an answer left true by the call before it.
TEST(RemoteRequestTest, TheActionCarriesTheValuesItWasGiven) {
  RemoteAction action;
  std::string error;
  // The fields come in a different order from the other tests and still land in the right members.
  ASSERT_TRUE(ParseRemoteActionBody(RemoteVerb::kSetChannel, R"({"level":7,"channel":300,"universe":2})",
                                    action, error));
  EXPECT_EQ(action.universe, 2);
  EXPECT_EQ(action.channel, 300);
  EXPECT_EQ(action.level, 7);
  ASSERT_TRUE(
      ParseRemoteActionBody(RemoteVerb::kOpenProgram, R"({"name":"演出.shw","answer":true})", action, error));
  EXPECT_EQ(action.program, "演出.shw");
  EXPECT_EQ(action.answer, std::optional<bool>(true));
  ASSERT_TRUE(ParseRemoteActionBody(RemoteVerb::kOpenProgram, R"({"name":"a.shw"})", action, error));
  EXPECT_FALSE(action.answer.has_value());
}

// The body stays empty while bodyLength claims 1u << 30 bytes, 1073741824, so the 413 comes from
// the declared length alone.
TEST(RemoteRequestTest, TheDeclaredLengthAloneRefusesABodyThatWasNotRead) {
  RemoteHttpRequest request;
  request.method = "POST";
  request.path = "/api/v1/play";
  request.host = "127.0.0.1";
  request.loopbackPeer = true;
  request.bodyLength = 1u << 30;
  EXPECT_EQ(CheckRemoteRequest(request, RemoteAccess{}).status, 413);
}

}  // namespace
}  // namespace tavir
