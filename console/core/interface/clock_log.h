#pragma once

#include <filesystem>
#include <string>

namespace tavir {

// The text log of every device clock setting, "TAVIR-DAT.txt" in the working folder: opened for
// appending, never truncated.
class ClockLog {
 public:
  static constexpr const char* kFileName = "TAVIR-DAT.txt";

  explicit ClockLog(std::filesystem::path folder) : path_(std::move(folder) / kFileName) {}

  // Adds `entry` at the end; false when the file could not be written (the entry is lost).
  bool Append(const std::string& entry) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavir
