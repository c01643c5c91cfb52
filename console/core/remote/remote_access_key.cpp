/*
 * Creates, checks, stores and finds the remote access key. A new key is random bytes from
 * getrandom written as lowercase hex. RemoteKeyPath names a per-folder key file under the user's
 * configuration folder, using a hash of the folder's canonical path. LoadOrMakeRemoteKey reads
 * that file and replaces it with a new key whenever it is missing or malformed. StoreKey writes
 * through a private temporary file that is then renamed into place.
 */
#include "console/core/remote/remote_access_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/file_io.h"

namespace tavir {
namespace {

// Each byte gives two hex digits.
constexpr std::size_t kKeyBytes = kRemoteKeyHexDigits / 2;

// Only lowercase hex of exactly the key's length counts as a stored key; uppercase is rejected.
bool IsKeyText(std::string_view text) {
  if (text.size() != kRemoteKeyHexDigits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// FNV-1a: a stable name for a folder's key file, the same in every build.
std::uint64_t StableHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// High nibble first, so the byte 0x3a gives "3a".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

Error SystemError(const std::string& what) {
  return Error{what + ": " + std::strerror(errno)};
}

// Written to a temporary file made readable by the user alone from the start, then renamed over
// the old key, so the key is never readable by others and never half written.
Status StoreKey(const std::filesystem::path& path, const std::string& key) {
  std::error_code ignored;
  // A failure here shows up as the mkstemp error that follows.
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::string temp = path.string() + ".XXXXXX";
  // mkstemp replaces the trailing XXXXXX in `temp` with the name of the file it created.
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return SystemError("cannot store the remote access key in " + path.parent_path().string());
  const std::string line = key + "\n";
  // The write must be complete and reach the disk before the rename makes the file the key.
  const bool written =
      ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    // The error is built before unlink, so it reports the failing call's errno rather than
    // unlink's.
    Error error = SystemError("cannot store the remote access key in " + path.string());
    ::unlink(temp.c_str());
    return error;
  }
  return Status::Ok();
}

}  // namespace

std::string NewRemoteAccessKey() {
  std::array<std::uint8_t, kKeyBytes> bytes{};
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked for, so the loop continues from where it stopped;
  // EINTR is retried.
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no randomness: never hand out a guessable key
    }
    filled += static_cast<std::size_t>(got);
  }
  return Hex(bytes);
}

// Every character is compared whatever differs, so the time taken depends only on the length. An
// empty expected key matches nothing.
bool RemoteKeyMatches(std::string_view expected, std::string_view given) {
  // The length of the key is no secret; its characters are.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

std::filesystem::path RemoteKeyPath(const std::filesystem::path& folder) {
  std::filesystem::path config;
  // XDG_CONFIG_HOME is used only when it is an absolute path; otherwise HOME/.config, and
  // otherwise the temporary directory.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    config = std::filesystem::path(home) / ".config";
  } else {
    config = std::filesystem::temp_directory_path();
  }
  std::error_code ignored;
  // Canonicalising makes different spellings of one folder map to the same file; if it fails, the
  // folder as given is hashed.
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, ignored);
  char name[32];
  // Sixteen hex digits plus ".key" fit easily in the 32-byte buffer.
  std::snprintf(name, sizeof name, "%016llx.key",
                static_cast<unsigned long long>(StableHash((absolute.empty() ? folder : absolute).string())));
  return config / "tavir" / "remote-keys" / name;
}

Result<std::string> LoadOrMakeRemoteKey(const std::filesystem::path& path) {
  // Reads at most the key plus two bytes, enough for a CRLF ending.
  if (auto bytes = ReadFileHead(path, kRemoteKeyHexDigits + 2)) {
    std::string text(bytes.value().begin(), bytes.value().end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A missing, unreadable or malformed file falls through to a new key, which replaces it.
    if (IsKeyText(text)) return text;
  }
  return RenewRemoteKey(path);
}

Result<std::string> RenewRemoteKey(const std::filesystem::path& path) {
  std::string key = NewRemoteAccessKey();
  // Only a key that was stored is returned; otherwise the caller gets the storing error.
  if (Status stored = StoreKey(path, key); !stored) return Error{stored.message()};
  return key;
}

}  // namespace tavir
