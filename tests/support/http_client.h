#pragma once

// A small real HTTP and WebSocket client for the remote API's tests, on CivetWeb's client side.

#include <civetweb.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavir::testing {

struct HttpResponse {
  int status = 0;  // 0: no answer (connection refused or closed)
  std::string body;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One request to `address`:`port`; the Host header is `address`:`port` unless `headers` name one.
inline HttpResponse HttpRequest(const std::string& address, std::uint16_t port, const std::string& method,
                                const std::string& path, const std::string& body = "",
                                const HttpHeaders& headers = {}) {
  std::array<char, 256> error{};
  mg_connection* connection = mg_connect_client(address.c_str(), port, 0, error.data(), error.size());
  if (connection == nullptr) return {};
  std::string request = method + " " + path + " HTTP/1.1\r\n";
  bool host = false;
  for (const auto& [name, value] : headers) {
    request += name + ": " + value + "\r\n";
    host = host || name == "Host";
  }
  if (!host) request += "Host: " + address + ":" + std::to_string(port) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  mg_write(connection, request.data(), request.size());
  HttpResponse response;
  constexpr int kTimeoutMs = 10000;
  if (mg_get_response(connection, error.data(), error.size(), kTimeoutMs) >= 0) {
    response.status = mg_get_response_info(connection)->status_code;
    std::array<char, 4096> chunk{};
    for (int got; (got = mg_read(connection, chunk.data(), chunk.size())) > 0;)
      response.body.append(chunk.data(), got);
  }
  mg_close_connection(connection);
  return response;
}

inline HttpResponse Get(std::uint16_t port, const std::string& path, const HttpHeaders& headers = {}) {
  return HttpRequest("127.0.0.1", port, "GET", path, "", headers);
}

inline HttpResponse Post(std::uint16_t port, const std::string& path, const std::string& body = "",
                         const HttpHeaders& headers = {}) {
  return HttpRequest("127.0.0.1", port, "POST", path, body, headers);
}

// The headers of a WebSocket upgrade, for requests that are to be refused before it.
inline HttpHeaders WebSocketUpgradeHeaders() {
  return {{"Upgrade", "websocket"},
          {"Connection", "Upgrade"},
          {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
          {"Sec-WebSocket-Version", "13"}};
}

// A WebSocket client that keeps every text message it receives.
class WebSocketClient {
 public:
  WebSocketClient(std::uint16_t port, const std::string& path, const char* origin = nullptr) {
    std::array<char, 256> error{};
    connection_ =
        mg_connect_websocket_client("127.0.0.1", port, 0, error.data(), error.size(), path.c_str(), origin,
                                    &WebSocketClient::OnData, &WebSocketClient::OnClose, this);
  }
  ~WebSocketClient() {
    if (connection_ == nullptr) return;
    // A close frame ends the session at once on both sides.
    mg_websocket_client_write(connection_, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, "", 0);
    mg_close_connection(connection_);
  }
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  bool connected() const { return connection_ != nullptr; }

  // Waits until a message contains `text`; true when one did within `limit`.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      for (const std::string& message : messages_) {
        if (message.find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  static int OnData(mg_connection* /*connection*/, int opcode, char* data, std::size_t size, void* self) {
    auto* client = static_cast<WebSocketClient*>(self);
    if ((opcode & 0xF) == MG_WEBSOCKET_OPCODE_TEXT) {
      std::lock_guard lock(client->mutex_);
      client->messages_.emplace_back(data, size);
    }
    client->arrived_.notify_all();
    return 1;
  }
  static void OnClose(const mg_connection* /*connection*/, void* /*self*/) {}

  mg_connection* connection_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

}  // namespace tavir::testing
