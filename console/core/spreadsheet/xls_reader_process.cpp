#include "console/core/spreadsheet/xls_reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_reader_format.h"
#include "console/core/spreadsheet/xls_reader_output.h"

extern char** environ;

namespace tavir {
namespace {

constexpr const char* kReaderName = "tavir-xls-reader";
// Lets tests and packagers put another reader program in place.
constexpr const char* kReaderVariable = "TAVIR_XLS_READER";
// The output of the largest sheet the import stores, several times over.
constexpr std::size_t kMaxOutputBytes = 64u * 1024 * 1024;

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_.data(), O_CLOEXEC) != 0) fds_ = {-1, -1};
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return fds_[0] >= 0; }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::array<int, 2> fds_{-1, -1};
};

// The child's standard streams: stdin from /dev/null, stdout into the pipe, stderr shared.
class SpawnSetup {
 public:
  explicit SpawnSetup(int outputFd) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, outputFd, STDOUT_FILENO);
    // A group of its own, so a time-out kills whatever the reader started too; default signal
    // handling whatever the console ignores.
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

enum class Collected { kAll, kTimedOut, kTooMuch, kCancelled };

// How long a wait for the reader lasts before it looks whether the read was cancelled.
constexpr long long kCancelCheckMs = 50;

bool Cancelled(const ReadProgress* progress) {
  return progress != nullptr && progress->cancelled();
}

// Everything the child writes until it closes its end, the time is up, the cap is reached or the
// read is cancelled.
Collected Collect(int fd, std::chrono::steady_clock::time_point deadline, const ReadProgress* progress,
                  std::string& output) {
  std::array<char, 65536> buffer;
  while (true) {
    if (Cancelled(progress)) return Collected::kCancelled;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Collected::kTimedOut;
    pollfd waiting{fd, POLLIN, 0};
    const int ready =
        ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count() + 1, kCancelCheckMs)));
    if (ready < 0 && errno == EINTR) continue;
    // A pipe that cannot be polled ends the output; what came so far is checked as it is.
    if (ready < 0) return Collected::kAll;
    if (ready == 0) continue;
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Collected::kAll;
    if (output.size() + static_cast<std::size_t>(got) > kMaxOutputBytes) return Collected::kTooMuch;
    output.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// The child's end, once it has closed its output; nullopt when it outlives the deadline or the read
// is cancelled.
std::optional<int> WaitUntil(pid_t child, std::chrono::steady_clock::time_point deadline,
                             const ReadProgress* progress) {
  while (true) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline || Cancelled(progress)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::filesystem::path FindXlsReader() {
  if (const char* chosen = std::getenv(kReaderVariable); chosen != nullptr && *chosen != '\0') return chosen;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return FindXlsReaderFor(error ? std::filesystem::path() : self.parent_path());
}

std::filesystem::path FindXlsReaderFor(const std::filesystem::path& programs) {
  if (!programs.empty()) {
    for (const std::filesystem::path& folder : {programs, programs / TAVIR_XLS_READER_FROM_BINDIR}) {
      const std::filesystem::path reader = folder / kReaderName;
      if (::access(reader.c_str(), X_OK) == 0) return reader;
    }
  }
  return std::filesystem::path(TAVIR_XLS_READER_LIBEXEC_DIR) / kReaderName;
}

Result<SheetTexts> ReadSheetWithXlsReader(const XlsReaderRun& run, const SheetLimits& limits) {
  if (limits.maxRows < 1 || limits.maxColumns < 1) return SheetTexts(limits);
  Pipe output;
  if (!output.ok()) return Error{kWorkbookUnreadable};
  const std::string program = run.reader.string();
  const std::string rows = std::to_string(std::min(limits.maxRows, kMaxXlsUsedRows));
  const std::string columns = std::to_string(std::min(limits.maxColumns, kMaxXlsUsedColumns));
  const std::string workbook = run.workbook.string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(rows.c_str()),
                          const_cast<char*>(columns.c_str()), const_cast<char*>(workbook.c_str()), nullptr};
  pid_t child = -1;
  {
    const SpawnSetup setup(output.write());
    if (posix_spawn(&child, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ) !=
        0) {
      return Error{kWorkbookReaderMissing};
    }
  }
  output.CloseWrite();
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + run.timeout;
  Collected collected = Collect(output.read(), deadline, run.progress, bytes);
  output.CloseRead();
  std::optional<int> ended;
  if (collected == Collected::kAll) ended = WaitUntil(child, deadline, run.progress);
  if (!ended) {
    if (collected == Collected::kAll)
      collected = Cancelled(run.progress) ? Collected::kCancelled : Collected::kTimedOut;
    ::kill(-child, SIGKILL);
    ended = WaitFor(child);
  }
  const int status = *ended;
  if (collected == Collected::kCancelled) return Error{kWorkbookReadCancelled};
  if (collected == Collected::kTimedOut) return Error{kWorkbookReaderTimedOut};
  if (collected == Collected::kTooMuch) return Error{kWorkbookReaderGarbled};
  if (status < 0 || WIFSIGNALED(status)) return Error{kWorkbookReaderCrashed};
  if (WEXITSTATUS(status) == kXlsReaderExitDamaged) return Error{kWorkbookDamaged};
  if (WEXITSTATUS(status) == kXlsReaderExitNoSheet) return Error{kWorkbookNoSheet};
  if (WEXITSTATUS(status) != 0) return Error{kWorkbookReaderCrashed};
  return ParseXlsReaderOutput(bytes, limits);
}

}  // namespace tavir
