#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace tavir {

// A program of the programs folder that a schedule can name by number.
struct NumberedProgram {
  int number = 0;
  std::filesystem::path path;
};

// How a timer entry's program number finds its file: in the programs folder ("TR-Chases"), a file
// of the entry's type (".shw" or ".drd", any case) whose name starts with the number in decimal,
// leading zeros or not, followed by anything that is not a digit: "007.shw", "7.shw" and
// "007 Window.shw" are all program 7. Of several, the first in name order wins.
class ProgramLocator {
 public:
  explicit ProgramLocator(std::filesystem::path programsFolder) : folder_(std::move(programsFolder)) {}

  std::optional<std::filesystem::path> Find(int number, bool sceneProgram) const;
  // Every numbered program of a type, by number (one file per number).
  std::vector<NumberedProgram> All(bool sceneProgram) const;

 private:
  std::filesystem::path folder_;
};

// The number a program's file name starts with; nothing when it does not start with a digit or the
// number is above 999.
std::optional<int> ProgramNumberOf(const std::filesystem::path& file);

}  // namespace tavir
