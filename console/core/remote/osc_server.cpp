/*
 * Runs the OSC UDP server: Start binds the socket, creates an eventfd and moves a Loop onto a new
 * thread, and Stop signals the eventfd and joins it. Loop::Run polls both descriptors. Datagrams
 * are read in batches, filtered by the sender allowlist and the per-sender budget, decoded, mapped
 * and either handled as subscriptions or run through the console. About every 100 ms it publishes
 * state, sending all messages to subscribers who arrived since the last publish and only the
 * changes to the rest. The socket and eventfd numbers are shared by OscServer and Loop, and Stop
 * closes them only after the thread has joined.
 */
#include "console/core/remote/osc_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/thread_name.h"
#include "console/core/remote/osc_guards.h"
#include "console/core/remote/osc_mapping.h"

namespace tavir {
namespace {

// Larger than any message of this address space; a longer datagram is dropped, not cut.
constexpr std::size_t kMaxDatagram = 4096;
// Takes an address and port in host order and returns them in network order, as the socket calls
// need.
sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = htonl(address);
  socketAddress.sin_port = htons(port);
  return socketAddress;
}

RemoteReply InvalidReply(std::string error) {
  RemoteReply reply;
  reply.outcome = RemoteOutcome::kInvalid;
  reply.error = std::move(error);
  return reply;
}

}  // namespace

// The server thread's state: what it was told at start, the subscribers and the last state sent.
class OscServer::Loop {
 public:
  // Settings are copied, so a later change by the caller does not reach a running loop.
  Loop(RemoteConsole& console, int socket, int wake, const RemoteSettings& settings)
      : console_(console), socket_(socket), wake_(wake), settings_(settings) {}

  void Run() {
    NameCurrentThread("tavir-osc");
    // Starting at now makes the first pass publish state at once.
    auto nextCheck = OscClock::now();
    while (true) {
      // The time left until the next check becomes the poll timeout. A negative value is clamped
      // to 0 and the wait is capped at one second.
      const auto untilCheck =
          std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - OscClock::now());
      std::array<pollfd, 2> fds{pollfd{socket_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
      // An EINTR just starts another pass; any other poll failure ends the thread.
      if (poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long>(untilCheck.count(), 0, 1000))) < 0 &&
          errno != EINTR)
        return;
      // Any event on the eventfd means Stop was called.
      if (fds[1].revents != 0) return;
      if (fds[0].revents != 0) ReadDatagrams();
      if (const auto now = OscClock::now(); now >= nextCheck) {
        PublishState(now);
        // With 10 checks a second, the next check is 100 ms after this one.
        nextCheck = now + std::chrono::milliseconds(1000 / kStateChecksPerSecond);
      }
    }
  }

 private:
  void ReadDatagrams() {
    std::array<std::uint8_t, kMaxDatagram> buffer;
    for (int i = 0; i < kDatagramsPerWake; ++i) {
      sockaddr_in from{};
      socklen_t fromSize = sizeof(from);
      // MSG_TRUNC makes recvfrom return the full datagram length, so an oversized datagram can be
      // detected and dropped below.
      const ssize_t size = recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                    reinterpret_cast<sockaddr*>(&from), &fromSize);
      // No datagram waiting (or a receive error) ends the batch.
      if (size < 0) return;
      const OscEndpoint sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
      // The allowlist is checked before the budget, so refused senders never add entries to the
      // budget table.
      if (static_cast<std::size_t>(size) > buffer.size() || !OscSenderAllowed(settings_, sender.address) ||
          !budget_.Take(sender.address, OscClock::now()))
        continue;
      // A datagram that does not decode is dropped without an answer.
      if (auto message = DecodeOscMessage(std::span(buffer.data(), static_cast<std::size_t>(size))))
        Handle(*message, sender);
    }
  }

  void Handle(const OscMessage& message, OscEndpoint sender) {
    OscRequest request = MapOscMessage(message);
    switch (request.kind) {
      case OscRequest::Kind::kIgnored:
        return;
      case OscRequest::Kind::kSubscribe: {
        // A replyPort of 0 means the port the request came from.
        const OscEndpoint target{sender.address, request.replyPort != 0 ? request.replyPort : sender.port};
        // When the table is full nothing is added, so the endpoint is not marked fresh and gets no
        // state.
        if (subscriptions_.Subscribe(target, OscClock::now()) != OscSubscriptions::Added::kFull)
          fresh_.push_back(target);
        return;
      }
      case OscRequest::Kind::kUnsubscribe:
        // Every subscription at the sender's address ends, whatever its port.
        subscriptions_.UnsubscribeAddress(sender.address);
        return;
      case OscRequest::Kind::kInvalid:
        Answer(sender, InvalidReply(request.error));
        return;
      case OscRequest::Kind::kAction:
        break;
    }
    // Program names are checked against the console's list here; the mapping only checked that the
    // name is not a path.
    if (request.action.verb == RemoteVerb::kOpenProgram) {
      const auto names = console_.ProgramNames();
      if (std::find(names.begin(), names.end(), request.action.program) == names.end()) {
        Answer(sender, InvalidReply("no program named " + request.action.program));
        return;
      }
    }
    const RemoteReply reply = console_.Run(request.action);
    // A successful action with no messages sends nothing back; anything else is answered.
    if (reply.outcome != RemoteOutcome::kDone || !reply.messages.empty()) Answer(sender, reply);
  }

  // Replies go to the sender's subscriptions only: an OSC client that wants answers subscribes,
  // and a forged sender address gets nothing it did not ask for.
  void Answer(OscEndpoint sender, const RemoteReply& reply) {
    // Encoded once, then sent to every subscription at the sender's address.
    const auto bytes = EncodeOscMessage(OscReplyMessage(reply));
    for (const OscEndpoint& endpoint : subscriptions_.Endpoints()) {
      if (endpoint.address == sender.address) Send(endpoint, bytes);
    }
  }

  void PublishState(OscClock::time_point now) {
    // Expired subscriptions are dropped before sending, so they get no update.
    subscriptions_.Expire(now);
    const auto endpoints = subscriptions_.Endpoints();
    if (endpoints.empty()) {
      // With no subscribers, the last snapshot is discarded so that no later diff is taken against
      // stale state.
      lastSent_.reset();
      fresh_.clear();
      return;
    }
    const RemoteState state = console_.State();
    // `changes` is the diff against the last publish, or everything when nothing was sent before.
    const auto changes =
        Encoded(OscStateMessages(lastSent_ ? &*lastSent_ : nullptr, state, settings_.faderLevels));
    const auto everything = Encoded(OscStateMessages(nullptr, state, settings_.faderLevels));
    for (const OscEndpoint& endpoint : endpoints) {
      const bool isFresh = std::find(fresh_.begin(), fresh_.end(), endpoint) != fresh_.end();
      // Endpoints that subscribed since the last publish get the full state; the others get only
      // the changes.
      for (const auto& bytes : isFresh ? everything : changes) Send(endpoint, bytes);
    }
    fresh_.clear();
    // Recorded after sending, so the next diff is taken against what subscribers were just sent.
    lastSent_ = state;
  }

  static std::vector<std::vector<std::uint8_t>> Encoded(const std::vector<OscMessage>& messages) {
    std::vector<std::vector<std::uint8_t>> encoded;
    encoded.reserve(messages.size());
    for (const OscMessage& message : messages) encoded.push_back(EncodeOscMessage(message));
    return encoded;
  }

  // Sends one datagram to `endpoint`; the result of sendto is ignored.
  void Send(OscEndpoint endpoint, const std::vector<std::uint8_t>& bytes) const {
    const sockaddr_in target = SocketAddress(endpoint.address, endpoint.port);
    // Feedback is best effort: a full send buffer or an unreachable client loses one update.
    (void)sendto(socket_, bytes.data(), bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&target), sizeof(target));
  }

  RemoteConsole& console_;
  const int socket_;
  const int wake_;
  const RemoteSettings settings_;
  OscSenderBudget budget_;
  OscSubscriptions subscriptions_;
  // Endpoints that subscribed since the last publish, cleared at each publish.
  std::vector<OscEndpoint> fresh_;
  // The state sent at the last publish; empty when there were no subscribers.
  std::optional<RemoteState> lastSent_;
};

OscServer::OscServer(RemoteConsole& console) : console_(console) {}

// Stopping in the destructor joins the thread before the console reference it uses can go away.
OscServer::~OscServer() {
  Stop();
}

Status OscServer::Start(const RemoteSettings& settings) {
  Stop();
  socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The socket listens on every interface only when the network is allowed; otherwise it listens
  // on loopback alone.
  const sockaddr_in local =
      SocketAddress(settings.allowNetwork ? INADDR_ANY : INADDR_LOOPBACK, settings.oscPort);
  if (socket_ < 0 || wake_ < 0 ||
      bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    // The reason is captured before Stop, because Stop's close calls may change errno.
    const std::string reason = std::strerror(errno);
    Stop();
    return Error{"OSC: cannot listen on UDP port " + std::to_string(settings.oscPort) + ": " + reason};
  }
  sockaddr_in bound{};
  socklen_t boundSize = sizeof(bound);
  // Reads the port the system actually bound, which differs from the request when oscPort is 0.
  getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &boundSize);
  port_ = ntohs(bound.sin_port);
  // The Loop is moved into the thread's lambda, so the thread owns it; the socket and eventfd are
  // shared by number.
  thread_ = std::thread([loop = Loop(console_, socket_, wake_, settings)]() mutable { loop.Run(); });
  return Status::Ok();
}

void OscServer::Stop() {
  // Writing to the eventfd wakes the thread's poll, and Run then returns.
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)write(wake_, &one, sizeof(one));
    thread_.join();
  }
  // The descriptors are closed only after the join, so the thread never polls a closed descriptor;
  // both are reset to -1 so a second Stop does nothing.
  for (int* fd : {&socket_, &wake_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  port_ = 0;
}

}  // namespace tavir
