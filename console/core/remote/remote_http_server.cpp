/*
 * Serves the remote JSON API, the phone page and the state WebSocket on CivetWeb for one
 * RemoteConsole. Start sets CivetWeb up (loopback only unless the network is allowed, no
 * keep-alive, threads for every WebSocket client plus the request threads), registers the
 * callbacks with `this` as their data and starts the pusher thread. Stop takes them down in the
 * reverse order. Each HTTP request passes the per-address rate limit, then CheckRemoteRequest, and
 * only then reaches the console. WebSocket clients are counted in admitted_, kept in clients_
 * under clientsMutex_, and get the state on connect and again whenever the pusher sees it change.
 */
#include "console/core/remote/remote_http_server.h"

#include <civetweb.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string_view>

#include "common/thread_name.h"
#include "console/core/remote/remote_json.h"
#include "console/core/remote/remote_phone_page.h"
#include "console/core/remote/remote_request.h"

namespace tavir {

namespace {

using namespace std::chrono_literals;

// The pusher's wait between snapshots; a snapshot is sent only when its JSON differs from the last
// one sent.
constexpr auto kPushPeriod = 100ms;  // at most 10 pushes a second
// Threads for HTTP requests beside the WebSocket clients', each of which holds one.
constexpr int kRequestThreads = 16;
// CivetWeb takes its options as strings, so the timeout is kept as text.
constexpr char kRequestTimeoutMs[] = "5000";
// How often StopCivetWeb connects while mg_stop runs; each connection ends the listening thread's
// wait early.
constexpr auto kStopNudgePeriod = 20ms;

// The reason phrase for the status line; any code not listed, including the 503 RemoteHttpStatus
// gives for busy, falls to the default.
const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 426:
      return "Upgrade Required";
    case 429:
      return "Too Many Requests";
    default:
      return "Service Unavailable";
  }
}

// Writes one whole response with an exact Content-Length and Connection: close, and forbids
// caching, MIME sniffing, framing and referrers. The content type goes through %.*s because a
// string_view need not end in a null.
void Send(mg_connection* connection, int status, std::string_view contentType, std::string_view body) {
  mg_printf(connection,
            "HTTP/1.1 %d %s\r\nContent-Type: %.*s\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\nReferrer-Policy: no-referrer\r\n"
            "Connection: close\r\n\r\n",
            status, StatusText(status), static_cast<int>(contentType.size()), contentType.data(),
            body.size());
  mg_write(connection, body.data(), body.size());
}

void SendJson(mg_connection* connection, int status, const std::string& json) {
  Send(connection, status, "application/json; charset=utf-8", json);
}

// A missing header becomes an empty view; the view does not own CivetWeb's text.
std::string_view Header(const mg_connection* connection, const char* name) {
  const char* value = mg_get_header(connection, name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// Exact, case-insensitive match on the 9 letters of "websocket"; a list such as "websocket, h2c"
// does not count.
bool WebSocketUpgrade(const mg_connection* connection) {
  const std::string_view upgrade = Header(connection, "Upgrade");
  return upgrade.size() == 9 && strncasecmp(upgrade.data(), "websocket", 9) == 0;
}

// Reads at most one byte past the limit, so an oversized body without a length is caught too.
std::string ReadBody(mg_connection* connection) {
  std::string body;
  std::array<char, 1024> chunk{};
  // Stops at the end of the body, on a read error (got <= 0), or as soon as the body has grown
  // past kRemoteMaxBody, so an oversized body shows as longer than the limit.
  while (body.size() <= kRemoteMaxBody) {
    const int got = mg_read(connection, chunk.data(), chunk.size());
    if (got <= 0) break;
    body.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return body;
}

// CivetWeb's listening thread looks at its stop flag only between waits of two seconds; a
// connection ends the wait, so the window does not freeze while the server stops.
void StopCivetWeb(mg_context* context, std::uint16_t port) {
  // The nudge thread connects to the loopback port every 20 ms until mg_stop returns; a failed
  // connect is simply tried again.
  std::atomic<bool> stopped{false};
  std::thread nudge([&] {
    while (!stopped.load()) {
      std::array<char, 64> error{};
      if (mg_connection* poke = mg_connect_client("127.0.0.1", port, 0, error.data(), error.size())) {
        mg_close_connection(poke);
      }
      std::this_thread::sleep_for(kStopNudgePeriod);
    }
  });
  // mg_stop blocks until CivetWeb's threads end; `stopped` is set only afterwards so nudging goes
  // on the whole time, and the join must come before returning because the lambda holds `stopped`
  // by reference.
  mg_stop(context);
  stopped.store(true);
  nudge.join();
}

}  // namespace

// Only a reference is kept: the console must outlive the server, which calls it from CivetWeb's
// threads and the pusher until Stop.
RemoteHttpServer::RemoteHttpServer(RemoteConsole& console) : console_(console) {}

RemoteHttpServer::~RemoteHttpServer() {
  // Ensures no CivetWeb thread or pusher still uses `this` once it is destroyed.
  Stop();
}

Status RemoteHttpServer::Start(const RemoteHttpOptions& options) {
  // Stopping first lets Start be called again with new options; options_ is then written while no
  // server thread reads it.
  Stop();
  options_ = options;
  const std::string ports = (options.allowNetwork ? "" : "127.0.0.1:") + std::to_string(options.port);
  // 64 + 16 = 80 threads, because each WebSocket client keeps one for as long as it is connected.
  const std::string threads = std::to_string(kMaxWebSocketClients + kRequestThreads);
  const char* config[] = {"listening_ports",
                          ports.c_str(),
                          "num_threads",
                          threads.c_str(),
                          "request_timeout_ms",
                          kRequestTimeoutMs,
                          "enable_keep_alive",
                          "no",
                          "enable_directory_listing",
                          "no",
                          nullptr};
  mg_callbacks callbacks{};
  callbacks.begin_request = &RemoteHttpServer::OnRequest;
  // CivetWeb's own log lines would go to stderr; the replies already say what went wrong.
  callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
  mg_init_library(0);
  // `this` becomes the context's user data, which OnRequest reads back.
  context_ = mg_start(&callbacks, this, config);
  // On failure no pusher is started and context_ stays null, so running() reports false.
  if (context_ == nullptr) return Error{"the remote server cannot listen on " + ports};
  mg_set_websocket_handler(context_, "/api/v1/ws", &RemoteHttpServer::OnWebSocketConnect,
                           &RemoteHttpServer::OnWebSocketReady, &RemoteHttpServer::OnWebSocketData,
                           &RemoteHttpServer::OnWebSocketClose, this);
  std::array<mg_server_port, 4> listening{};
  const int count = mg_get_server_ports(context_, static_cast<int>(listening.size()), listening.data());
  // Reading the port back gives the system's choice when started with 0; only the first reported
  // port is used, and the requested one when none is reported.
  port_ = count > 0 ? static_cast<std::uint16_t>(listening[0].port) : options.port;
  {
    std::lock_guard lock(pushMutex_);
    // A previous Stop left stopping_ true; it must be reset before the pusher starts or the pusher
    // would return at once.
    stopping_ = false;
  }
  pusher_ = std::thread([this] { PushStates(); });
  return Status::Ok();
}

// The pusher goes first because it sends on connections CivetWeb owns; clearing lastState_ makes
// the next Start push its first state to everyone. Each part is guarded, so calling Stop twice or
// before Start does nothing.
void RemoteHttpServer::Stop() {
  if (pusher_.joinable()) {
    {
      std::lock_guard lock(pushMutex_);
      stopping_ = true;
    }
    pushWake_.notify_all();
    pusher_.join();
  }
  if (context_ != nullptr) {
    StopCivetWeb(context_, port_);
    context_ = nullptr;
  }
  std::lock_guard lock(clientsMutex_);
  clients_.clear();
  lastState_.clear();
}

std::size_t RemoteHttpServer::webSocketClients() const {
  std::lock_guard lock(clientsMutex_);
  return clients_.size();
}

int RemoteHttpServer::OnRequest(mg_connection* connection) {
  // A static trampoline: CivetWeb calls a plain function, and the server comes back from the
  // context's user data set in Start.
  auto* self = static_cast<RemoteHttpServer*>(mg_get_user_data(mg_get_context(connection)));
  return self->Serve(connection);
}

int RemoteHttpServer::Serve(mg_connection* connection) {
  const mg_request_info* info = mg_get_request_info(connection);
  // Rate limiting comes before anything else, even reading the body or checking the key, and is
  // kept per remote address.
  if (!rateLimit_.Take(info->remote_addr, RemoteRateLimit::Clock::now())) {
    SendJson(connection, 429, RemoteErrorJson("too many requests: slow down"));
    return 429;
  }
  RemoteHttpRequest request;
  // Missing request fields become empty strings, so CheckRemoteRequest always sees text.
  request.method = info->request_method != nullptr ? info->request_method : "";
  request.path = info->local_uri != nullptr ? info->local_uri : "";
  request.query = info->query_string != nullptr ? info->query_string : "";
  request.host = Header(connection, "Host");
  request.origin = Header(connection, "Origin");
  request.key = Header(connection, kRemoteKeyHeader);
  request.webSocket = WebSocketUpgrade(connection);
  request.loopbackPeer = IsLoopbackIpv4(info->remote_addr);
  // An unknown length (negative content_length) becomes 0; ReadBody's own limit then covers a POST
  // sent without a length.
  request.bodyLength = info->content_length > 0 ? static_cast<std::size_t>(info->content_length) : 0;
  std::string body;
  const bool post = request.method == "POST";
  // A POST whose declared length is over the limit is not read at all.
  if (post && request.bodyLength <= kRemoteMaxBody) body = ReadBody(connection);
  request.body = body;
  const RemoteRequestCheck check =
      CheckRemoteRequest(request, RemoteAccess{options_.allowNetwork, options_.key});
  // A nonzero status means the request was refused before it reached the console.
  if (check.status != 0) {
    SendJson(connection, check.status, RemoteErrorJson(check.error));
    return check.status;
  }
  switch (check.route) {
    case RemoteRoute::kWebSocket:
      // Returning 0 tells CivetWeb the request is not handled here, so it carries on with the
      // WebSocket handshake.
      return 0;  // CivetWeb goes on to the handshake
    case RemoteRoute::kPage:
      Send(connection, 200, "text/html; charset=utf-8", RemotePhonePage());
      break;
    case RemoteRoute::kState:
      SendJson(connection, 200, RemoteStateJson(console_.State(), options_.faderLevels));
      break;
    case RemoteRoute::kPrograms:
      SendJson(connection, 200, RemoteProgramsJson(console_.ProgramNames()));
      break;
    case RemoteRoute::kShowList:
      SendJson(connection, 200, RemoteShowListJson(console_.ShowListRows()));
      break;
    case RemoteRoute::kDescription:
      SendJson(connection, 200, RemoteApiDescription());
      break;
    case RemoteRoute::kAction: {
      // Run blocks this request thread until the console's owner replies or its bounded wait runs
      // out.
      const RemoteReply reply = console_.Run(check.action);
      const int status = RemoteHttpStatus(reply.outcome);
      SendJson(connection, status, RemoteReplyJson(reply));
      return status;
    }
  }
  return 200;
}

// fetch_add returns the count before this client: with 64 already admitted the next one sees 64,
// undoes its increment and is turned away. The count is taken before the handshake; clients_ is
// filled only once the connection is ready.
int RemoteHttpServer::OnWebSocketConnect(const mg_connection* /*connection*/, void* self) {
  auto* server = static_cast<RemoteHttpServer*>(self);
  if (server->admitted_.fetch_add(1) >= kMaxWebSocketClients) {
    server->admitted_.fetch_sub(1);
    return 1;  // refused: CivetWeb closes the connection
  }
  return 0;
}

void RemoteHttpServer::OnWebSocketReady(mg_connection* connection, void* self) {
  auto* server = static_cast<RemoteHttpServer*>(self);
  // The state is built before taking clientsMutex_, so the console is not read under that lock.
  const std::string json = RemoteStateJson(server->console_.State(), server->options_.faderLevels);
  std::lock_guard lock(server->clientsMutex_);
  // Inserting and sending under the same lock the pusher holds keeps the first state and any push
  // from being written to this connection at once.
  server->clients_.insert(connection);
  server->SendState(connection, json);
}

// The low four bits hold the opcode (the top bit is FIN); returning 0 closes the connection, 1
// keeps it, and any data is ignored.
int RemoteHttpServer::OnWebSocketData(mg_connection* /*connection*/, int opcode, char* /*data*/,
                                      std::size_t /*size*/, void* /*self*/) {
  // Clients only listen; their pings CivetWeb answers itself. A close ends the connection.
  return (opcode & 0xF) == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE ? 0 : 1;
}

void RemoteHttpServer::OnWebSocketClose(const mg_connection* connection, void* self) {
  auto* server = static_cast<RemoteHttpServer*>(self);
  std::lock_guard lock(server->clientsMutex_);
  // Erased under the lock, so the pusher never writes to this connection after it closes; clients_
  // holds non-const pointers, hence the cast.
  server->clients_.erase(const_cast<mg_connection*>(connection));
  server->admitted_.fetch_sub(1);
}

void RemoteHttpServer::SendState(mg_connection* connection, const std::string& json) {
  mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_TEXT, json.data(), json.size());
}

// wait_for returns true once stopping_ is set, which ends the loop, and false on each 100 ms
// timeout, which takes a snapshot. pushMutex_ is held outside the waits, so Stop's notify takes
// effect only between pushes; the lock order is pushMutex_ then clientsMutex_.
void RemoteHttpServer::PushStates() {
  NameCurrentThread("tavir-ws-push");
  std::unique_lock wait(pushMutex_);
  while (!pushWake_.wait_for(wait, kPushPeriod, [this] { return stopping_; })) {
    const std::string json = RemoteStateJson(console_.State(), options_.faderLevels);
    std::lock_guard lock(clientsMutex_);
    // An unchanged state sends nothing; `continue` releases clientsMutex_ and goes back to
    // waiting.
    if (json == lastState_) continue;
    lastState_ = json;
    for (mg_connection* client : clients_) SendState(client, json);
  }
}

}  // namespace tavir
