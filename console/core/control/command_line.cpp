/*
 * Turns the arguments after the program name into a CommandLine, or an error text. Options taking
 * a value consume the next argument, and a help option returns Help at once, whatever follows.
 * After the loop, mode and option combinations are checked: Send takes no file, and --instance
 * needs --send.
 */
#include "console/core/control/command_line.h"

#include <charconv>

#include "console/core/control/instance_control.h"

namespace tavir {

Result<CommandLine> ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      line.mode = CommandLine::Mode::Help;
      return line;
    }
    if (arg == "--folder" || arg == "--send" || arg == "--instance") {
      if (!hasValue) return Error{std::string(arg) + " needs a value"};
      // The value is taken even when it starts with "-", so "--folder --send" sets the folder to
      // "--send". A repeated option overwrites the earlier value.
      const std::string_view value = args[++i];
      if (arg == "--folder") {
        line.folder = std::filesystem::path(value);
      } else if (arg == "--send") {
        line.mode = CommandLine::Mode::Send;
        line.word = value;
      } else {
        int instance = 0;
        // The whole value must be the number: "3x" stops early and "0" or "5" is out of range, so
        // each is refused.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), instance);
        if (error != std::errc() || end != value.data() + value.size() || instance < 1 ||
            instance > kMaxInstances) {
          return Error{"--instance takes a number from 1 to " + std::to_string(kMaxInstances)};
        }
        line.instance = instance;
      }
      continue;
    }
    // A lone "-" also counts as an option and is refused.
    if (arg.starts_with("-")) return Error{"unknown option " + std::string(arg)};
    if (line.file) return Error{"only one file can be opened"};
    line.file = std::filesystem::path(arg);
  }
  if (line.mode == CommandLine::Mode::Send && line.file) return Error{"--send takes no file"};
  if (line.mode == CommandLine::Mode::Run && line.instance) return Error{"--instance goes with --send"};
  return line;
}

}  // namespace tavir
