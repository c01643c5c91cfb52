#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/operator_port.h"

namespace tavir {

// The operator as a remote action sees it: nothing reaches the console's screen. Messages are kept
// for the reply; a question takes the action's answer, or, without one, is kept as the reason the
// action was refused and answered "no"; an open-file dialog chooses the file the action named.
// Worker threads may speak while an action runs, so every member locks.
class RemoteActionPort : public OperatorPort {
 public:
  RemoteActionPort(std::optional<bool> answer, std::optional<std::filesystem::path> openFile);

  void Message(const std::string& text, const std::string& caption) override;
  bool Ask(const std::string& text, const std::string& caption) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
  int ChooseSaveUniverses(int initial) override;

  std::vector<std::string> messages() const;
  // A question came without an answer in the action.
  bool unanswered() const;
  // The command got as far as its open-file dialog (past its refusals).
  bool openFileAsked() const;

 private:
  const std::optional<bool> answer_;
  const std::optional<std::filesystem::path> openFile_;
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  bool unanswered_ = false;
  bool openFileAsked_ = false;
};

// The port the console is built with when remote actions may run: it passes everything to the
// operator's own port, except while a remote action runs, when it goes to that action's port.
class OperatorRouter : public OperatorPort {
 public:
  explicit OperatorRouter(OperatorPort& operatorPort) : operator_(operatorPort) {}

  // Sends everything to `port` until the guard ends (the owner's thread, one at a time). A worker
  // thread still speaking to it then keeps it alive until it is done.
  class Diversion {
   public:
    Diversion(OperatorRouter& router, std::shared_ptr<OperatorPort> port) : router_(router) {
      router_.diverted_.store(std::move(port));
    }
    ~Diversion() { router_.diverted_.store(nullptr); }
    Diversion(const Diversion&) = delete;
    Diversion& operator=(const Diversion&) = delete;

   private:
    OperatorRouter& router_;
  };

  void Message(const std::string& text, const std::string& caption) override;
  bool Ask(const std::string& text, const std::string& caption) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
  int ChooseSaveUniverses(int initial) override;

 private:
  // The port to speak to now, held for the length of one call.
  std::shared_ptr<OperatorPort> Current() const;

  OperatorPort& operator_;
  std::atomic<std::shared_ptr<OperatorPort>> diverted_;
};

}  // namespace tavir
