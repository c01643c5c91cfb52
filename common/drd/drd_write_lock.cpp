#include "common/drd/drd_write_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavir {
namespace {

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  lock.l_pid = 0;  // open file description locks require 0
  return lock;
}

}  // namespace

DrdWriteLock LockDrdForWriting(int fd) {
  struct flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return DrdWriteLock::kHeld;
  return errno == EAGAIN || errno == EACCES ? DrdWriteLock::kBusy : DrdWriteLock::kUnsupported;
}

bool IsDrdBeingWritten(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A read lock conflicts only with a write lock, which only writers take.
  struct flock probe = WholeFile(F_RDLCK);
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace tavir
