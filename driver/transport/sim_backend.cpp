// Simulated boxes: each is a Unix-domain SOCK_SEQPACKET socket "<name>.sock" in one folder; plug
// and unplug news come from inotify on that folder.

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/sim_link.h"
#include "driver/transport/transport.h"

namespace tavir::vxusbdmx {
namespace {

constexpr int kHelloTimeoutMs = 300;

// RAII for a file descriptor.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The events that came on `fd` within `timeoutMs` (hang-up and error included); 0 on timeout.
short PollFd(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int rc = ::poll(&p, 1, timeoutMs);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0 ? p.revents : 0;
  }
}

bool WaitFor(int fd, short events, int timeoutMs) {
  return (PollFd(fd, events, timeoutMs) & events) != 0;
}

bool PeerHasGone(int error) {
  return error == EPIPE || error == ECONNRESET || error == ENOTCONN;
}

// Connects to a box socket and reads its hello; an invalid Fd when the box does not answer.
UniqueFd ConnectToBox(const std::string& path, simlink::BoxIdentity* identity) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return UniqueFd();
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return UniqueFd();
  // A small send buffer makes a write wait for the box to take the reports, as a USB endpoint does.
  int sendBuffer = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return UniqueFd();
  if (!WaitFor(fd.get(), POLLIN, kHelloTimeoutMs)) return UniqueFd();
  std::array<std::uint8_t, simlink::kMaxHelloSize> buffer{};
  const ssize_t n = ::recv(fd.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (n <= 0) return UniqueFd();
  auto hello = simlink::ParseHello(std::span(buffer.data(), static_cast<std::size_t>(n)));
  if (!hello) return UniqueFd();
  if (identity != nullptr) *identity = std::move(*hello);
  return fd;
}

class SimDevice final : public Device {
 public:
  explicit SimDevice(UniqueFd fd) : fd_(std::move(fd)) {}

  bool Write(std::span<const std::uint8_t, wire::kReportSize> report, int timeoutMs) override {
    const short events = PollFd(fd_.get(), POLLOUT, timeoutMs);
    if ((events & (POLLHUP | POLLERR)) != 0) gone_.store(true);
    if ((events & POLLOUT) == 0) return false;
    const ssize_t sent = ::send(fd_.get(), report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && PeerHasGone(errno)) gone_.store(true);
    return sent == static_cast<ssize_t>(report.size());
  }

  int Read(std::span<std::uint8_t, wire::kReportSize> report, int timeoutMs) override {
    if (!WaitFor(fd_.get(), POLLIN, timeoutMs)) return 0;
    // MSG_TRUNC gives the message's real length, so an oversized report is seen as such.
    const ssize_t n = ::recv(fd_.get(), report.data(), report.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
      if (errno == EAGAIN) return 0;
      if (PeerHasGone(errno)) gone_.store(true);
      return -1;
    }
    if (n == 0) {
      // An empty message, or the end of the connection: the box's process has ended, whether or
      // not its socket file is still there.
      if ((PollFd(fd_.get(), POLLRDHUP, 0) & (POLLRDHUP | POLLHUP)) != 0) gone_.store(true);
      return -1;
    }
    return static_cast<int>(std::min<ssize_t>(n, 1 << 20));
  }

  bool IsGone() const override { return gone_.load(); }

 private:
  UniqueFd fd_;
  std::atomic<bool> gone_{false};
};

class FolderMonitor final : public PlugMonitor {
 public:
  FolderMonitor(UniqueFd fd, std::string folder) : fd_(std::move(fd)), folder_(std::move(folder)) {}

  int Fd() const override { return fd_.get(); }

  std::vector<PlugEvent> TakeEvents() override {
    std::vector<PlugEvent> events;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
      if (n <= 0) break;
      std::size_t pos = 0;
      while (pos + sizeof(inotify_event) <= static_cast<std::size_t>(n)) {
        inotify_event header;
        std::memcpy(&header, buffer.data() + pos, sizeof header);
        const std::size_t total = sizeof(inotify_event) + header.len;
        if (pos + total > static_cast<std::size_t>(n)) break;
        std::string name(buffer.data() + pos + sizeof(inotify_event), header.len);
        name.resize(std::strlen(name.c_str()));
        pos += total;
        if (!simlink::IsBoxSocketName(name)) continue;
        const std::string path = folder_ + "/" + name;
        if ((header.mask & (IN_CREATE | IN_MOVED_TO)) != 0)
          events.push_back({PlugEvent::Kind::kArrival, path, {}});
        if ((header.mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
          events.push_back({PlugEvent::Kind::kRemoval, path, {}});
      }
    }
    return events;
  }

 private:
  UniqueFd fd_;
  std::string folder_;
};

class SimBackend final : public Backend {
 public:
  explicit SimBackend(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  }

  std::optional<std::vector<DeviceInfo>> Enumerate() override {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
      const auto name = it->path().filename().string();
      if (simlink::IsBoxSocketName(name)) names.push_back(name);
    }
    if (ec) return std::nullopt;
    std::sort(names.begin(), names.end());
    std::vector<DeviceInfo> list;
    for (const auto& name : names) {
      DeviceInfo info;
      info.path = folder_ + "/" + name;
      simlink::BoxIdentity identity;
      // A socket left behind by a box that died is no device.
      if (!ConnectToBox(info.path, &identity).valid()) continue;
      info.vendorId = identity.vendorId;
      info.productId = identity.productId;
      info.release = identity.release;
      info.manufacturer = std::move(identity.manufacturer);
      info.product = std::move(identity.product);
      info.serial = std::move(identity.serial);
      list.push_back(std::move(info));
    }
    return list;
  }

  std::unique_ptr<Device> Open(const std::string& path) override {
    UniqueFd fd = ConnectToBox(path, nullptr);
    if (!fd.valid()) return nullptr;
    return std::make_unique<SimDevice>(std::move(fd));
  }

  std::unique_ptr<PlugMonitor> CreateMonitor() override {
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd.valid()) return nullptr;
    if (::inotify_add_watch(fd.get(), folder_.c_str(),
                            IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR) < 0) {
      return nullptr;
    }
    return std::make_unique<FolderMonitor>(std::move(fd), folder_);
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<Backend> CreateSimBackend(std::string folder) {
  return std::make_unique<SimBackend>(std::move(folder));
}

std::unique_ptr<Backend> CreateBackendFromEnvironment() {
  const char* simDir = std::getenv(kSimDirVariable);
  return simDir != nullptr && *simDir != '\0' ? CreateSimBackend(simDir) : CreateHidrawBackend();
}

}  // namespace tavir::vxusbdmx
