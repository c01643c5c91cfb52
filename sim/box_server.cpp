/*
 * Runs one simulated box behind a Unix-domain SOCK_SEQPACKET listening socket, served by a single
 * background thread. Start checks the name and path lengths and encodes the hello. It then binds
 * under a hidden temporary name and renames that into place before launching Loop. Each pass of
 * Loop polls an eventfd (written by Stop and SendRaw), the listener and every client. It accepts
 * hosts with the hello first, takes at most one host report on a fixed reportInterval grid,
 * broadcasts the box's replies and, in input mode, paces input reports. Only the loop thread
 * touches clients_ until Stop joins it, while rawQueue_ and observer_ are shared under mutex_.
 */
#include "sim/box_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "common/sim_link.h"

namespace tavir::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Size of a full host report; only reports of exactly this size reach the dump file.
constexpr std::size_t kReportBytes = 65;

// Builds one dump line: the time, a space, then two lowercase hex digits per byte with the high
// nibble first, e.g. 1500 and {0x00, 0xA5} give "1500 00a5\n".
std::string HexLine(std::int64_t micros, std::span<const std::uint8_t> report) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line = std::to_string(micros);
  line += ' ';
  for (auto b : report) {
    line += kDigits[b >> 4];
    line += kDigits[b & 0xF];
  }
  line += '\n';
  return line;
}

// The wait until `when` for ppoll, to the microsecond: a box on a 1 ms endpoint takes a report every
// millisecond, not every millisecond plus the rounding of a millisecond timeout.
timespec TimeoutUntil(Clock::time_point when, Clock::time_point now) {
  // A deadline already passed gives a zero wait, so ppoll returns at once, and any wait is capped
  // at 60 s; e.g. 1.5 ms left gives {0, 1500000}.
  const auto ns = std::clamp<long long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(when - now).count(), 0, 60'000'000'000LL);
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

std::int64_t MonotonicMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are truncated, not rounded: 2 s and 1999 ns give 2000001.
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

Result<std::unique_ptr<BoxServer>> BoxServer::Start(ServerOptions options) {
  if (options.name.empty()) options.name = "box-" + std::to_string(::getpid());
  // name is never empty here because of the default above, so front() is valid; rejecting '/'
  // keeps the socket inside socketDir, and a leading '.' is the form of the temporary name.
  if (options.name.find('/') != std::string::npos || options.name.front() == '.') {
    return Error{"box name must not contain '/' or start with '.': " + options.name};
  }
  const auto finalPath = options.socketDir / (options.name + std::string(simlink::kSocketSuffix));
  // The temporary name carries the pid, so two processes starting the same box name do not bind
  // the same file.
  const auto tempPath = options.socketDir / ("." + options.name + ".tmp" + std::to_string(::getpid()));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Both paths need room for the terminating NUL, which the memcpy below copies along with the
  // text.
  if (finalPath.string().size() >= sizeof addr.sun_path || tempPath.string().size() >= sizeof addr.sun_path) {
    return Error{"socket path too long: " + finalPath.string()};
  }
  auto identity = simlink::BoxIdentity{wire::kVendorId,          wire::kProductId,
                                       options.identity.version, options.identity.manufacturer,
                                       options.identity.product, options.identity.serial};
  // The hello is encoded before any socket exists, so a bad identity leaves nothing to clean up.
  auto hello = simlink::EncodeHello(identity);
  if (!hello) return Error{"identity strings must be single lines of moderate length"};

  const int listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd < 0) return Error{std::string("socket: ") + std::strerror(errno)};
  std::memcpy(addr.sun_path, tempPath.c_str(), tempPath.string().size() + 1);
  ::unlink(tempPath.c_str());
  // Bound and listening under a hidden name first, then renamed: a host that sees the socket
  // appear can connect at once.
  if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd, 16) != 0) {
    // errno is saved before close and unlink can overwrite it.
    const std::string why = std::strerror(errno);
    ::close(listenFd);
    ::unlink(tempPath.c_str());
    return Error{"cannot listen on " + tempPath.string() + ": " + why};
  }
  std::FILE* dump = nullptr;
  if (!options.dumpPath.empty()) {
    // Append mode, so a dump file used again keeps its earlier lines.
    dump = std::fopen(options.dumpPath.c_str(), "a");
    if (dump == nullptr) {
      ::close(listenFd);
      ::unlink(tempPath.c_str());
      return Error{"cannot open dump file " + options.dumpPath.string() + ": " + std::strerror(errno)};
    }
  }
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The rename is the moment the box appears; on any failure every descriptor, the temporary name
  // and the dump file are released.
  if (wakeFd < 0 || ::rename(tempPath.c_str(), finalPath.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (wakeFd >= 0) ::close(wakeFd);
    ::close(listenFd);
    ::unlink(tempPath.c_str());
    if (dump != nullptr) std::fclose(dump);
    return Error{"cannot plug in the box at " + finalPath.string() + ": " + why};
  }
  std::unique_ptr<BoxServer> server(new BoxServer(std::move(options), listenFd, wakeFd, dump));
  server->socketPath_ = finalPath;
  server->hello_ = std::move(*hello);
  // socketPath_ and hello_ are set before the thread starts, so Loop sees them; the raw pointer
  // stays valid because the destructor calls Stop, which joins the thread.
  server->thread_ = std::thread([s = server.get()] { s->Loop(); });
  return server;
}

BoxServer::BoxServer(ServerOptions options, int listenFd, int wakeFd, std::FILE* dump)
    : options_(std::move(options)),
      box_(options_.identity, options_.pattern),
      listenFd_(listenFd),
      wakeFd_(wakeFd),
      dump_(dump) {
  box_.SetFaults(options_.faults);
}

BoxServer::~BoxServer() {
  Stop();
}

void BoxServer::Stop() {
  // stopped_ makes a second call, including the one from the destructor, do nothing.
  if (stopped_) return;
  stopped_ = true;
  ::unlink(socketPath_.c_str());
  // The flag plus an eventfd write wakes ppoll even when it waits with no timeout.
  stop_.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
  // Joined before the client descriptors are closed, because clients_ belongs to the loop thread.
  if (thread_.joinable()) thread_.join();
  for (int fd : clients_) ::close(fd);
  clients_.clear();
  connections_.store(0);
  ::close(listenFd_);
  ::close(wakeFd_);
  if (dump_ != nullptr) std::fclose(dump_);
  dump_ = nullptr;
}

void BoxServer::SendRaw(std::vector<std::uint8_t> message) {
  {
    std::lock_guard lock(mutex_);
    // The loop swaps out the whole queue on its next wake and broadcasts the messages in the order
    // queued.
    rawQueue_.push_back(std::move(message));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void BoxServer::SetReportObserver(ReportObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void BoxServer::Broadcast(std::span<const std::uint8_t> message) {
  // Like a HID device, the box does not wait for a host that does not read: the report is lost.
  for (int fd : clients_) ::send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void BoxServer::TakeReport(int fd, std::size_t index) {
  // One byte more than a report, so an oversized message shows as such.
  std::array<std::uint8_t, kReportBytes + 1> buffer{};
  const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
  // Nothing to read yet: the client stays connected.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // Zero bytes means the host closed; any other error also drops it. The caller walks clients
  // backwards, so erasing by index is sound.
  if (n <= 0) {
    ::close(fd);
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    connections_.store(static_cast<int>(clients_.size()));
    return;
  }
  // Short reports and 66-byte (oversized) ones are passed on as they are to the observer and the
  // box.
  const auto report = std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n));
  const auto micros = MonotonicMicros();
  if (dump_ != nullptr && report.size() == kReportBytes) {
    const auto line = HexLine(micros, report);
    std::fwrite(line.data(), 1, line.size(), dump_);
    std::fflush(dump_);
  }
  ReportObserver observer;
  {
    std::lock_guard lock(mutex_);
    // The observer is copied out under the lock and called without it, so SetReportObserver can
    // replace it meanwhile.
    observer = observer_;
  }
  if (observer) observer(micros, report);
  box_.HandleHostReport(report);
}

void BoxServer::Loop() {
  auto nextTake = Clock::now();
  auto nextInput = Clock::now();
  std::vector<pollfd> fds;
  while (!stop_.load()) {
    const auto now = Clock::now();
    // Clients are polled for input only when a take is due; until then their reports wait in the
    // socket buffer, which paces the host. POLLHUP and POLLERR are still reported with no events
    // requested.
    const bool mayTake = now >= nextTake;
    const bool inputMode = box_.InInputMode();
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (int fd : clients_) fds.push_back({fd, static_cast<short>(mayTake ? POLLIN : 0), 0});
    std::optional<Clock::time_point> wakeAt;
    // With no clients and no take pending, wakeAt stays empty and ppoll waits for the eventfd or
    // the listener alone.
    if (!mayTake && !clients_.empty()) wakeAt = nextTake;
    if (inputMode && !clients_.empty()) wakeAt = wakeAt ? std::min(*wakeAt, nextInput) : nextInput;
    const timespec timeout = TimeoutUntil(wakeAt.value_or(now), now);
    // Any ppoll error other than EINTR ends the loop.
    if (::ppoll(fds.data(), fds.size(), wakeAt ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) break;
    if (stop_.load()) break;

    if ((fds[0].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      // Reading the eventfd resets its counter, so several writes cause one wake.
      [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
      std::vector<std::vector<std::uint8_t>> raw;
      {
        std::lock_guard lock(mutex_);
        raw.swap(rawQueue_);
      }
      for (const auto& message : raw) Broadcast(message);
    }
    if ((fds[1].revents & POLLIN) != 0) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        ::send(fd, hello_.data(), hello_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        clients_.push_back(fd);
        connections_.store(static_cast<int>(clients_.size()));
      }
    }
    // Clients are indexed from 2 in `fds`; walk backwards so removals keep the indices valid.
    bool took = false;
    for (std::size_t i = fds.size(); i-- > 2;) {
      const std::size_t client = i - 2;
      const short revents = fds[i].revents;
      // One report per pass at most: with several ready, the client with the highest index is
      // served.
      if ((revents & POLLIN) != 0 && !took) {
        TakeReport(clients_[client], client);
        took = true;
      } else if ((revents & (POLLHUP | POLLERR)) != 0 && (revents & POLLIN) == 0) {
        ::close(clients_[client]);
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(client));
        connections_.store(static_cast<int>(clients_.size()));
      }
    }
    // Takes keep to a fixed grid; after a long stall the box does not make up for the lost time.
    if (took) nextTake = std::max(nextTake + options_.reportInterval, Clock::now());

    while (auto reply = box_.TakeReply()) Broadcast(*reply);

    const auto after = Clock::now();
    if (!clients_.empty() && after >= nextInput) {
      bool frameEnd = false;
      // A report that ends a frame waits inputFramePeriod before the next, others reportInterval:
      // with 25 ms and 1 ms, a frame's reports go out 1 ms apart, then 25 ms pass.
      if (auto report = box_.NextInputReport(&frameEnd)) {
        Broadcast(*report);
        nextInput = after + (frameEnd ? std::chrono::duration_cast<Clock::duration>(options_.inputFramePeriod)
                                      : std::chrono::duration_cast<Clock::duration>(options_.reportInterval));
      }
    }
  }
}

}  // namespace tavir::sim
