/*
 * Parses the player's command line in one pass: flags set fields, --folder takes the next
 * argument, and the single argument not starting with a dash is the file.
 */
#include "console/player/player_options.h"

namespace tavir {

Result<PlayerOptions> ParsePlayerOptions(std::span<const std::string_view> args) {
  PlayerOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--loop") {
      options.loop = true;
    } else if (arg == "--folder") {
      // The argument after --folder is taken as the folder even if it starts with a dash.
      if (i + 1 >= args.size()) return Error{"--folder needs a folder"};
      options.folder = std::filesystem::path(args[++i]);
    } else if (arg.starts_with("-")) {
      return Error{"unknown option " + std::string(arg)};
    } else if (options.file) {
      return Error{"one file at a time"};
    } else {
      options.file = std::filesystem::path(arg);
    }
  }
  // Checked after the loop so that --loop may come before or after the file; --help does not skip
  // this check.
  if (options.loop && !options.file) return Error{"--loop needs a file"};
  return options;
}

}  // namespace tavir
