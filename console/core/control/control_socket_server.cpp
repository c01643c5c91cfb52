/*
 * Serves the control socket: a user-only Unix stream socket taking one line per connection. Listen
 * refuses when a live console already answers on the path, clears a stale socket file and binds.
 * Serve is called when the listener is readable and answers each waiting client in turn on the
 * owner's thread.
 */
#include "console/core/control/control_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tavir {
namespace {

// A client that connects and says nothing holds the owner's thread no longer than this.
constexpr int kLineWaitMs = 200;
// Longest line taken; longer input gets no reply.
constexpr std::size_t kMaxLine = 64;
constexpr char kUnknownReply[] = "error: unknown command (play, pause or stop)\n";

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path and its terminating zero must fit in sun_path.
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

bool PeerIsThisUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // SO_PEERCRED gives the uid of the connecting process; a failed query counts as another user.
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

void Reply(int client, const char* text) {
  // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE; the result is ignored.
  [[maybe_unused]] const auto ignored = ::send(client, text, std::strlen(text), MSG_NOSIGNAL);
}

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  // Text that is only whitespace trims to an empty word.
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

ControlSocketServer::ControlSocketServer(std::filesystem::path socketPath, Handler handler)
    : socketPath_(std::move(socketPath)), handler_(std::move(handler)) {}

ControlSocketServer::~ControlSocketServer() {
  // The socket file is removed only when Listen succeeded.
  if (listener_ < 0) return;
  ::close(listener_);
  std::error_code ignored;
  std::filesystem::remove(socketPath_, ignored);
}

bool ControlSocketServer::Listen(std::string& error) {
  sockaddr_un address{};
  if (!FillAddress(socketPath_, address)) {
    error = "the socket path is too long: " + socketPath_.string();
    return false;
  }
  // A socket left by a console that crashed; a live one answers and is kept.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0) {
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (answered) {
      error = "another console answers on " + socketPath_.string();
      return false;
    }
  }
  ::unlink(socketPath_.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  // The mask applies to the socket file bind makes, leaving it readable and writable by this user
  // alone. It is restored right after.
  const mode_t previous = ::umask(0077);  // the socket is for this user only
  const bool bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(previous);
  // Up to 4 connections can wait in the queue.
  if (!bound || ::listen(listener_, 4) != 0) {
    error = std::strerror(errno);
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  return true;
}

void ControlSocketServer::Serve() {
  if (listener_ < 0) return;
  for (;;) {
    // The listener is non-blocking, so accept4 fails once no connection waits, and that ends the
    // loop.
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    Answer(client);
    ::close(client);
  }
}

void ControlSocketServer::Answer(int client) {
  if (!PeerIsThisUser(client)) {
    Reply(client, "error: not allowed\n");
    return;
  }
  std::string line;
  char buffer[kMaxLine];
  // One wait for the whole line: a client that trickles bytes gets no longer than a silent one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineWaitMs);
  while (line.find('\n') == std::string::npos && line.size() <= kMaxLine) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{client, POLLIN, 0};
    // A timeout or a poll error ends the connection without a reply.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    // When the client closes or fails, the bytes received so far are handled even without a
    // newline.
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  if (line.size() > kMaxLine) return;  // not one of ours
  // Only the text before the first newline counts; trailing bytes of the same read are dropped.
  const std::string word = Trimmed(line.substr(0, line.find('\n')));
  Reply(client, handler_(word) ? "ok\n" : kUnknownReply);
}

}  // namespace tavir
