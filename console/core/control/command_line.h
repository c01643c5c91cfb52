#pragma once

// The console program's command line:
//   tavir [--folder DIR] [FILE]                       run, in DIR, opening FILE (.shw or .ltr)
//   tavir --send WORD [--instance N] [--folder DIR]  play, pause or stop a running console
//   tavir --help

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavir {

struct CommandLine {
  enum class Mode { Run, Send, Help };
  Mode mode = Mode::Run;
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> file;
  std::string word;
  std::optional<int> instance;
};

inline constexpr const char* kCommandLineUsage =
    "usage: tavir [--folder DIR] [FILE.shw|FILE.ltr]\n"
    "       tavir --send play|pause|stop [--instance N] [--folder DIR]\n";

// The arguments after the program's name.
Result<CommandLine> ParseCommandLine(std::span<const std::string_view> args);

}  // namespace tavir
