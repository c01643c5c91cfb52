/*
 * Declares the player's command-line options and the usage text that main prints for --help or
 * after a parse error.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavir {

inline constexpr std::string_view kPlayerUsage =
    "usage: tavir-player [--folder DIR] [--loop] [FILE.shw|FILE.drd|FILE.sml]\n"
    "  plays FILE once (or in a loop) on every output of the console, or without FILE follows the\n"
    "  timer schedules of DIR/Timer; DIR defaults to the current folder when it holds a Setting.ini,\n"
    "  else the user's own folder. Control it with `tavir --send play|pause|stop`.\n";

// folder and file stay empty when not given; a successful parse sets loop only together with a
// file.
struct PlayerOptions {
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> file;
  bool loop = false;
  bool help = false;
};

Result<PlayerOptions> ParsePlayerOptions(std::span<const std::string_view> args);

}  // namespace tavir
