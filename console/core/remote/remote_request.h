#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/core/remote/remote_action.h"

namespace tavir {

// The largest request body the API takes: every action fits in a few dozen bytes.
inline constexpr std::size_t kRemoteMaxBody = 4096;
// The header and the WebSocket query parameter that carry the access key.
inline constexpr char kRemoteKeyHeader[] = "X-Tavir-Key";
inline constexpr char kRemoteKeyParameter[] = "key";

// One HTTP request as the server received it, before anything is believed.
struct RemoteHttpRequest {
  std::string_view method;
  std::string_view path;    // without the query
  std::string_view query;   // after '?', undecoded
  std::string_view host;    // the Host header
  std::string_view origin;  // the Origin header, empty when absent
  std::string_view key;     // the X-Tavir-Key header, empty when absent
  bool webSocket = false;   // an upgrade to the WebSocket protocol
  bool loopbackPeer = false;
  // Declared by Content-Length; the body is read only when this fits.
  std::size_t bodyLength = 0;
  std::string_view body;
};

// Who may ask: the local network only when allowed, and then only with the key.
struct RemoteAccess {
  bool allowNetwork = false;
  std::string_view key;
};

enum class RemoteRoute { kPage, kState, kPrograms, kShowList, kDescription, kWebSocket, kAction };

// What the server is to do with a request: answer `status` with `error` when it is not 0, else
// serve `route` (with `action` for kAction).
struct RemoteRequestCheck {
  int status = 0;
  std::string error;
  RemoteRoute route = RemoteRoute::kState;
  RemoteAction action;
};

// Checks access, method, path and body, in that order, without touching the console: the same
// answer for the same request, whatever the server library. Nothing is changed by a request that
// fails here.
RemoteRequestCheck CheckRemoteRequest(const RemoteHttpRequest& request, const RemoteAccess& access);

// True for an IPv4 address in dotted form within 127.0.0.0/8 ("127.0.0.1"), and for nothing else:
// not a name that merely starts like one.
bool IsLoopbackIpv4(std::string_view text);

// Reads an action's JSON body ("" and "{}" for actions without fields); on failure `error` says
// what was wrong. Unknown fields, wrong types and values out of range fail.
bool ParseRemoteActionBody(RemoteVerb verb, std::string_view body, RemoteAction& action, std::string& error);

}  // namespace tavir
