#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavir {

// Reads a whole file, refusing files larger than `maxBytes` so a hostile or wrong file never
// becomes a huge allocation.
Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes);

// The same read, telling apart the refusals a reader reports in its own words: a file that is not
// there, and one over the cap (its size is taken from the open file, so nothing is read of it).
struct CappedFile {
  enum class Outcome { kRead, kMissing, kTooLarge, kUnreadable };
  Outcome outcome = Outcome::kUnreadable;
  std::vector<std::uint8_t> bytes;  // the file, when read
  std::string reason;               // otherwise what went wrong, in the system's words
};
CappedFile ReadCappedFile(const std::filesystem::path& path, std::size_t maxBytes);

// Reads at most the first `count` bytes of a file (all of a shorter file).
Result<std::vector<std::uint8_t>> ReadFileHead(const std::filesystem::path& path, std::size_t count);

// Replaces `path` with `bytes` so that a failed write never destroys the old file: the bytes go to
// a temporary file in the same folder, are flushed to disk, and the temporary file is renamed over
// the target. On failure the target is untouched and the temporary file is removed.
Status WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

// The same replacement for a writer that insists on writing a named file itself (a library that
// takes a file name): `write` fills the temporary file it is given, which is then flushed to disk
// and renamed over `path`. A failure of `write` is returned as it is, the target left untouched.
Status ReplaceFileAtomically(const std::filesystem::path& path,
                             const std::function<Status(const std::filesystem::path& temp)>& write);

// The file's extension with its dot, in lower case ("Show.SHW" gives ".shw"), for telling file types
// apart the way the file dialogs do.
std::string LowerCaseExtension(const std::filesystem::path& path);

}  // namespace tavir
