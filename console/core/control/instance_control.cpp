/*
 * Decides which instance number a console runs as, and where each instance's control socket lives.
 * Acquire takes the lock file in the working folder; ClaimInstance uses its result to number the
 * console 1 or ask for the next number from the counter file. ControlSocketPath names a socket
 * from the working folder and instance in a folder private to the user. RunningConsoleSockets
 * finds the sockets there that still accept a connection.
 */
#include "console/core/control/instance_control.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "common/profile_file.h"

namespace tavir {
namespace {

constexpr char kLockFileName[] = "InstanceExist.lock";
constexpr char kCounterFileName[] = "APPTime.ini";
constexpr char kCounterSection[] = "APP";
constexpr char kCounterKey[] = "NUM";
constexpr char kAnotherBoxQuestion[] = "灯光控制程序已运行。你要接多个USB-DMX512控制盒吗?";
constexpr char kTooManyBoxes[] = "最多只能接4个盒子!如需要更多请联系我们！";
constexpr char kSocketPrefix[] = "tavir-";
constexpr char kSocketSuffix[] = ".sock";

// True only when a connect succeeds; a path too long for sun_path or a failed socket gives false.
bool AcceptsConnections(const std::filesystem::path& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = socketPath.string();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool InstanceLock::Acquire(const std::filesystem::path& folder) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // The console also runs as first when the lock file cannot be opened.
  if (fd_ < 0) return true;  // a folder we cannot lock in: run as the only console
  // An exclusive lock succeeds only when no other console holds its shared one.
  const bool first = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  ::flock(fd_, LOCK_SH);
  return first;
}

std::optional<int> ClaimInstance(const std::filesystem::path& folder, OperatorPort& port,
                                 InstanceLock& lock) {
  ProfileFile counter(folder / kCounterFileName);
  if (lock.Acquire(folder)) {
    (void)counter.WriteString(kCounterSection, kCounterKey, "1");
    return 1;
  }
  if (!port.Ask(kAnotherBoxQuestion, "")) return std::nullopt;
  // A damaged counter counts as the first console's.
  const int last = std::max(counter.ReadInt(kCounterSection, kCounterKey, 1), 1);
  const int next = last + 1;
  if (next > kMaxInstances) {
    port.Message(kTooManyBoxes, "");
    return std::nullopt;
  }
  (void)counter.WriteString(kCounterSection, kCounterKey, std::to_string(next));
  return next;
}

std::optional<std::filesystem::path> ControlSocketFolder() {
  std::filesystem::path base;
  // An unset or empty XDG_RUNTIME_DIR falls back to a per-uid folder under the temp folder; a
  // mkdir failure there is caught by the check below.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    base = runtime;
  } else {
    base = std::filesystem::temp_directory_path() / ("tavir-" + std::to_string(::getuid()));
    ::mkdir(base.c_str(), 0700);
  }
  // Only a folder of our own that nobody else can write is a safe home for the socket.
  struct stat st {};
  // lstat does not follow links, so a symlink fails S_ISDIR. The folder must also be owned by this
  // uid and not writable by group or others.
  if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }
  return base;
}

std::optional<std::filesystem::path> ControlSocketPath(const std::filesystem::path& folder, int instance) {
  const auto base = ControlSocketFolder();
  if (!base) return std::nullopt;
  char name[64];
  const auto hash =
      static_cast<unsigned long>(std::hash<std::string>{}(std::filesystem::absolute(folder).string()));
  std::snprintf(name, sizeof name, "%s%08lx-%d%s", kSocketPrefix, hash & 0xFFFFFFFFul, instance,
                kSocketSuffix);
  return *base / name;
}

std::vector<std::filesystem::path> RunningConsoleSockets(std::optional<int> instance) {
  std::vector<std::filesystem::path> running;
  const auto base = ControlSocketFolder();
  if (!base) return running;
  const std::string suffix =
      instance ? "-" + std::to_string(*instance) + kSocketSuffix : std::string(kSocketSuffix);
  std::error_code ec;
  // A failed read of the folder stops the scan and returns what was found so far.
  for (std::filesystem::directory_iterator it(*base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kSocketPrefix) || !name.ends_with(suffix)) continue;
    // A socket left behind by a console that ended answers no connection.
    if (AcceptsConnections(it->path())) running.push_back(it->path());
  }
  std::sort(running.begin(), running.end());
  return running;
}

}  // namespace tavir
