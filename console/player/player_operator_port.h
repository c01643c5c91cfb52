#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/operator_port.h"
#include "console/player/player_log.h"

namespace tavir {

// The operator port of a console nobody watches: messages go to the log, questions are answered
// No (nothing is repaired, overwritten or asked for behind the installation's back), and an open
// dialog "chooses" the file the player is about to open.
class PlayerOperatorPort final : public OperatorPort {
 public:
  explicit PlayerOperatorPort(PlayerLog& log) : log_(log) {}

  // The answer of the next open dialog.
  void ChooseNext(std::filesystem::path file) { nextFile_ = std::move(file); }
  // Answer questions Yes from now on (the instance question at start-up).
  void AnswerYes(bool yes) { yes_ = yes; }
  int messages() const { return messages_; }

  void Message(const std::string& text, const std::string& caption) override;
  bool Ask(const std::string& text, const std::string& caption) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
  int ChooseSaveUniverses(int initial) override { return initial; }

 private:
  PlayerLog& log_;
  std::optional<std::filesystem::path> nextFile_;
  bool yes_ = false;
  int messages_ = 0;
};

}  // namespace tavir
