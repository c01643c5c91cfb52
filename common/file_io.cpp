#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace tavir {
namespace {

Error ErrnoError(std::string_view what, const std::filesystem::path& path, int err) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(err)};
}

// Closes a file descriptor when it goes out of scope.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The size of the open file `fd`, which must be a regular file.
Result<std::uint64_t> RegularFileSize(const std::filesystem::path& path, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return ErrnoError("cannot read", path, errno);
  if (!S_ISREG(st.st_mode)) return Error{"not a regular file: " + path.string()};
  return static_cast<std::uint64_t>(st.st_size);
}

// Opens a regular file for reading and tells its size.
Result<std::uint64_t> OpenRegularFile(const std::filesystem::path& path, FdGuard& fd) {
  fd = FdGuard(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return ErrnoError("cannot open", path, errno);
  return RegularFileSize(path, fd.get());
}

Result<std::vector<std::uint8_t>> ReadUpTo(const std::filesystem::path& path, int fd, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError("cannot read", path, errno);
    }
    if (n == 0) break;  // the file shrank while we read it
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

CappedFile ReadCappedFile(const std::filesystem::path& path, std::size_t maxBytes) {
  CappedFile file;
  FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int err = errno;
    file.outcome =
        err == ENOENT || err == ENOTDIR ? CappedFile::Outcome::kMissing : CappedFile::Outcome::kUnreadable;
    file.reason = ErrnoError("cannot open", path, err).message;
    return file;
  }
  auto size = RegularFileSize(path, fd.get());
  if (!size.ok()) {
    file.reason = size.error().message;
    return file;
  }
  if (size.value() > maxBytes) {
    file.outcome = CappedFile::Outcome::kTooLarge;
    file.reason = "file too large: " + path.string();
    return file;
  }
  auto bytes = ReadUpTo(path, fd.get(), static_cast<std::size_t>(size.value()));
  if (!bytes.ok()) {
    file.reason = bytes.error().message;
    return file;
  }
  file.outcome = CappedFile::Outcome::kRead;
  file.bytes = std::move(bytes).value();
  return file;
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes) {
  CappedFile file = ReadCappedFile(path, maxBytes);
  if (file.outcome != CappedFile::Outcome::kRead) return Error{std::move(file.reason)};
  return std::move(file.bytes);
}

Result<std::vector<std::uint8_t>> ReadFileHead(const std::filesystem::path& path, std::size_t count) {
  FdGuard fd(-1);
  auto size = OpenRegularFile(path, fd);
  if (!size.ok()) return size.error();
  return ReadUpTo(path, fd.get(), static_cast<std::size_t>(std::min<std::uint64_t>(size.value(), count)));
}

namespace {

// A new empty file beside `path`, with the permissions of an ordinary user file (mkstemp makes it
// 0600); its descriptor and name.
Result<std::pair<int, std::filesystem::path>> CreateTempBeside(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return ErrnoError("cannot create a file in", folder, errno);
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return std::pair<int, std::filesystem::path>{fd, std::filesystem::path(pattern)};
}

}  // namespace

Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  auto created = CreateTempBeside(path);
  if (!created.ok()) return created.error();
  FdGuard fd(created.value().first);
  const std::filesystem::path temp = created.value().second;

  auto fail = [&](std::string_view what, int err) {
    ::unlink(temp.c_str());
    return Status(ErrnoError(what, path, err));
  };
  if (!WriteAll(fd.get(), bytes.data(), bytes.size())) return fail("cannot write", errno);
  if (::fsync(fd.get()) != 0) return fail("cannot write", errno);
  if (::close(fd.release()) != 0) return fail("cannot write", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", errno);
  return Status::Ok();
}

Status ReplaceFileAtomically(const std::filesystem::path& path,
                             const std::function<Status(const std::filesystem::path& temp)>& write) {
  auto created = CreateTempBeside(path);
  if (!created.ok()) return created.error();
  ::close(created.value().first);
  const std::filesystem::path temp = created.value().second;

  auto fail = [&](std::string_view what, int err) {
    ::unlink(temp.c_str());
    return Status(ErrnoError(what, path, err));
  };
  if (Status written = write(temp); !written.ok()) {
    ::unlink(temp.c_str());
    return written;
  }
  FdGuard fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) return fail("cannot write", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", errno);
  return Status::Ok();
}

Status WriteFileAtomically(const std::filesystem::path& path, std::string_view text) {
  return WriteFileAtomically(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string LowerCaseExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace tavir
