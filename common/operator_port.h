#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavir {

// What a file dialog shows: the filter ("场景序列程序(*.shw)|*.shw||"), the title, the folder it
// starts in, and for save dialogs whether it asks before overwriting an existing file and the name
// it proposes.
struct FileDialogRequest {
  std::string filter;
  std::string title;
  std::filesystem::path startFolder;
  bool askBeforeOverwrite = false;
  // The file name offered in the name box (save dialogs); empty offers none.
  std::string proposedName{};
};

// Everything the core says to or asks of the operator goes through this port: the window layer
// answers with real dialogs, tests with a script. Texts are UTF-8; an empty caption means the box
// has none.
class OperatorPort {
 public:
  virtual ~OperatorPort() = default;

  virtual void Message(const std::string& text, const std::string& caption) = 0;
  // A Yes/No question; true for Yes.
  virtual bool Ask(const std::string& text, const std::string& caption) = 0;
  // The chosen file, or nothing when the operator cancelled.
  virtual std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) = 0;
  // The save-universes choice (1 or 2), shown starting from `initial`.
  virtual int ChooseSaveUniverses(int initial) = 0;
};

}  // namespace tavir
