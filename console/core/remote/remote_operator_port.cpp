/*
 * Implements OperatorPort twice. RemoteActionPort stands in for the operator during one remote
 * action: it collects every text the console shows and answers questions from the action's answer.
 * OperatorRouter forwards each call to the diverted port when one is set, and otherwise to the
 * window's operator port.
 */
#include "console/core/remote/remote_operator_port.h"

namespace tavir {

RemoteActionPort::RemoteActionPort(std::optional<bool> answer, std::optional<std::filesystem::path> openFile)
    : answer_(answer), openFile_(std::move(openFile)) {}

// The caption is dropped; only the text goes into the reply.
void RemoteActionPort::Message(const std::string& text, const std::string& /*caption*/) {
  std::lock_guard lock(mutex_);
  messages_.push_back(text);
}

// The question itself goes into the messages; without an answer it is declined (false) and marked
// unanswered, so the caller can refuse and return the question.
bool RemoteActionPort::Ask(const std::string& text, const std::string& /*caption*/) {
  std::lock_guard lock(mutex_);
  messages_.push_back(text);
  if (answer_) return *answer_;
  unanswered_ = true;
  return false;
}

// Records that a file was asked for and returns the preset file, or nothing.
std::optional<std::filesystem::path> RemoteActionPort::ChooseOpenFile(const FileDialogRequest& /*request*/) {
  std::lock_guard lock(mutex_);
  openFileAsked_ = true;
  return openFile_;
}

// Save dialogs are always cancelled, and the universe count keeps its initial value.
std::optional<std::filesystem::path> RemoteActionPort::ChooseSaveFile(const FileDialogRequest& /*request*/) {
  return std::nullopt;
}

int RemoteActionPort::ChooseSaveUniverses(int initial) {
  return initial;
}

bool RemoteActionPort::openFileAsked() const {
  std::lock_guard lock(mutex_);
  return openFileAsked_;
}

std::vector<std::string> RemoteActionPort::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

bool RemoteActionPort::unanswered() const {
  std::lock_guard lock(mutex_);
  return unanswered_;
}

// Reads the diverted port once per call, so each call goes wholly to one port. The empty-owner
// aliasing shared_ptr counts nothing and never deletes operator_.
std::shared_ptr<OperatorPort> OperatorRouter::Current() const {
  std::shared_ptr<OperatorPort> diverted = diverted_.load();
  if (diverted) return diverted;
  // The operator's port outlives the router: a non-owning handle.
  return std::shared_ptr<OperatorPort>(std::shared_ptr<OperatorPort>(), &operator_);
}

void OperatorRouter::Message(const std::string& text, const std::string& caption) {
  Current()->Message(text, caption);
}

bool OperatorRouter::Ask(const std::string& text, const std::string& caption) {
  return Current()->Ask(text, caption);
}

std::optional<std::filesystem::path> OperatorRouter::ChooseOpenFile(const FileDialogRequest& request) {
  return Current()->ChooseOpenFile(request);
}

std::optional<std::filesystem::path> OperatorRouter::ChooseSaveFile(const FileDialogRequest& request) {
  return Current()->ChooseSaveFile(request);
}

int OperatorRouter::ChooseSaveUniverses(int initial) {
  return Current()->ChooseSaveUniverses(initial);
}

}  // namespace tavir
