/*
 * Maps the operator dialogs onto the player log. Messages and questions become one-line log
 * entries, and questions return the preset answer. An open dialog returns the file set by
 * ChooseNext once, and a save dialog always returns nothing.
 */
#include "console/player/player_operator_port.h"

#include <algorithm>
#include <utility>

namespace tavir {
namespace {

// The console's messages are written for a dialog; the log keeps them on one line.
std::string OneLine(std::string text) {
  // Example: "\n  Lamp\nfailed " becomes "Lamp failed" once newlines turn into spaces and the
  // outer spaces are trimmed; an all-space text gives an empty string.
  std::replace(text.begin(), text.end(), '\n', ' ');
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string WithCaption(const std::string& text, const std::string& caption) {
  return caption.empty() ? OneLine(text) : caption + ": " + OneLine(text);
}

}  // namespace

void PlayerOperatorPort::Message(const std::string& text, const std::string& caption) {
  // Counted so that callers can check through messages() whether the console reported anything.
  ++messages_;
  log_.Write(LogLevel::Warning, WithCaption(text, caption));
}

bool PlayerOperatorPort::Ask(const std::string& text, const std::string& caption) {
  log_.Write(LogLevel::Notice, WithCaption(text, caption) + (yes_ ? " yes" : " no"));
  return yes_;
}

std::optional<std::filesystem::path> PlayerOperatorPort::ChooseOpenFile(
    const FileDialogRequest& /*request*/) {
  // exchange clears the stored file, so it answers one dialog only; a later open dialog gets
  // nothing.
  return std::exchange(nextFile_, std::nullopt);
}

std::optional<std::filesystem::path> PlayerOperatorPort::ChooseSaveFile(
    const FileDialogRequest& /*request*/) {
  return std::nullopt;
}

}  // namespace tavir
