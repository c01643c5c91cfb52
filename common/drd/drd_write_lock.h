#pragma once

#include <filesystem>
#include <string_view>

namespace tavir {

// Whoever writes a recording (the console's recorder, the compatibility library's, a repair) holds
// a write lock on the whole file for as long as it has the file open, so that nobody recovers or
// cuts a file that is still growing: a half-written recording looks exactly like one cut short.
//
// The locks are open file description locks (F_OFD_SETLK). They belong to the open file, not to the
// process: the console's player sees the lock of the console's own recorder, a host's threads and
// forked helpers share it, and a reader that opens and closes the same file in the writing process
// does not drop it, as closing any descriptor drops a classic POSIX record lock. flock() would do as
// much, but it has no test that leaves the file alone (F_OFD_GETLK).

// Why a locked recording is not repaired, in the tools' words.
inline constexpr std::string_view kDrdBeingWrittenText =
    "this recording is still being written (stop the recording first)";

enum class DrdWriteLock {
  kHeld,
  kBusy,         // someone else writes the file
  kUnsupported,  // the file system has no locks: writing goes on without one
};

// Takes the write lock on `fd` (open for writing) without waiting.
DrdWriteLock LockDrdForWriting(int fd);

// Whether a writer holds the lock on `path` now. Only asks: takes nothing, so it never stands in a
// writer's way. False when the file cannot be opened or has no locks.
bool IsDrdBeingWritten(const std::filesystem::path& path);

}  // namespace tavir
