#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavir {

// A settings file in the INI form of Windows profile files, read and written one key at a time
// with the same semantics: section and key names are compared without regard to case, values are
// trimmed and lose one pair of enclosing quotes, the first matching section and key win, and a
// write changes only its own line, keeping every other line (comments and unknown keys included).
// The file is UTF-8 on disk; a leading byte-order mark is ignored. Nothing is cached: every call
// reads the file again, so two programs sharing a file see each other's writes.
class ProfileFile {
 public:
  explicit ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& Path() const { return path_; }

  // The value of `key`, or `fallback` when the file, the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The leading decimal integer of the value (0 when it has none), or `fallback` when the key is missing.
  int ReadInt(std::string_view section, std::string_view key, int fallback) const;

  // Sets `key` to `value`, creating the file and the section when needed.
  Status WriteString(std::string_view section, std::string_view key, std::string_view value);
  Status DeleteKey(std::string_view section, std::string_view key);

 private:
  std::filesystem::path path_;
};

}  // namespace tavir
