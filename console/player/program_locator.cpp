/*
 * Turns timer program numbers into files by scanning the programs folder on every call. All keeps
 * the regular files of one type, sorts them by path and keeps the first file for each leading
 * number. Find looks a number up in that list. Nothing is cached, so files added between calls are
 * seen.
 */
#include "console/player/program_locator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "common/file_io.h"

namespace tavir {
namespace {

constexpr int kHighestProgramNumber = 999;

bool HasType(const std::filesystem::path& file, bool sceneProgram) {
  return LowerCaseExtension(file) == (sceneProgram ? ".shw" : ".drd");
}

}  // namespace

std::optional<int> ProgramNumberOf(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  int number = 0;
  std::size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
    number = number * 10 + (name[digits] - '0');
    // Stops as soon as the value passes 999, so a long run of digits cannot overflow: "1000.shw"
    // has no number.
    if (number > kHighestProgramNumber) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return number;
}

std::vector<NumberedProgram> ProgramLocator::All(bool sceneProgram) const {
  std::map<int, std::filesystem::path> byNumber;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // A folder that cannot be read, or an error during the scan, ends it with what was found so far.
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error) && HasType(it->path(), sceneProgram)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // emplace keeps the first path for a number, and the sort made that the first by name.
    if (const auto number = ProgramNumberOf(file)) byNumber.emplace(*number, file);
  }
  std::vector<NumberedProgram> out;
  for (auto& [number, path] : byNumber) out.push_back(NumberedProgram{number, path});
  return out;
}

std::optional<std::filesystem::path> ProgramLocator::Find(int number, bool sceneProgram) const {
  for (const NumberedProgram& program : All(sceneProgram)) {
    if (program.number == number) return program.path;
  }
  return std::nullopt;
}

}  // namespace tavir
