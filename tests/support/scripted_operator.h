#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/operator_port.h"

namespace tavir::testing {

// An OperatorPort driven by a script: every Message and Ask is recorded with its text and caption,
// and every question is answered from answers queued beforehand. A question nobody scripted fails
// the test (ADD_FAILURE) and gets a harmless answer (No, cancel, the initial value), so an
// unexpected dialog is caught instead of silently answered.
//
//   ScriptedOperator op;
//   op.QueueAsk(true);
//   op.QueueSaveFile(dir / "show.shw");
//   RunCommand(op);
//   EXPECT_EQ(op.Messages(), (std::vector<std::string>{"保存成功"}));
class ScriptedOperator : public OperatorPort {
 public:
  enum class Kind { kMessage, kAsk, kOpenFile, kSaveFile, kSaveUniverses };

  // One exchange with the operator, in the order it happened.
  struct Event {
    Kind kind;
    std::string text;           // Message/Ask text, or the dialog title
    std::string caption;        // Message/Ask caption, or the dialog filter
    FileDialogRequest request;  // for the file dialogs
  };

  ~ScriptedOperator() override {
    // Answers queued but never asked for mean the code took another path than the test expected.
    if (!asks_.empty() || !openFiles_.empty() || !saveFiles_.empty() || !saveUniverses_.empty()) {
      ADD_FAILURE() << "ScriptedOperator: scripted answers left unused (ask " << asks_.size() << ", open "
                    << openFiles_.size() << ", save " << saveFiles_.size() << ", universes "
                    << saveUniverses_.size() << ")";
    }
  }

  // --- the script ---
  void QueueAsk(bool yes) { asks_.push_back(yes); }
  // A chosen file, or std::nullopt for Cancel.
  void QueueOpenFile(std::optional<std::filesystem::path> choice) { openFiles_.push_back(std::move(choice)); }
  void QueueSaveFile(std::optional<std::filesystem::path> choice) { saveFiles_.push_back(std::move(choice)); }
  void QueueSaveUniverses(int choice) { saveUniverses_.push_back(choice); }

  // --- what happened ---
  const std::vector<Event>& Events() const { return events_; }
  // The texts of every Message, in order.
  std::vector<std::string> Messages() const { return TextsOf(Kind::kMessage); }
  // The texts of every Ask, in order.
  std::vector<std::string> Questions() const { return TextsOf(Kind::kAsk); }
  // The last Message (text and caption); fails the test when there was none.
  Event LastMessage() const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
      if (it->kind == Kind::kMessage) return *it;
    }
    ADD_FAILURE() << "ScriptedOperator: no message was shown";
    return Event{Kind::kMessage, {}, {}, {}};
  }
  std::vector<FileDialogRequest> FileRequests() const {
    std::vector<FileDialogRequest> out;
    for (const Event& e : events_) {
      if (e.kind == Kind::kOpenFile || e.kind == Kind::kSaveFile) out.push_back(e.request);
    }
    return out;
  }
  void Clear() { events_.clear(); }

  // --- OperatorPort ---
  void Message(const std::string& text, const std::string& caption) override {
    events_.push_back(Event{Kind::kMessage, text, caption, {}});
  }

  bool Ask(const std::string& text, const std::string& caption) override {
    events_.push_back(Event{Kind::kAsk, text, caption, {}});
    if (asks_.empty()) {
      ADD_FAILURE() << "ScriptedOperator: unscripted question \"" << text << "\" (caption \"" << caption
                    << "\")";
      return false;
    }
    bool answer = asks_.front();
    asks_.pop_front();
    return answer;
  }

  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override {
    events_.push_back(Event{Kind::kOpenFile, request.title, request.filter, request});
    return Take(openFiles_, "open-file dialog", request);
  }

  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override {
    events_.push_back(Event{Kind::kSaveFile, request.title, request.filter, request});
    return Take(saveFiles_, "save-file dialog", request);
  }

  int ChooseSaveUniverses(int initial) override {
    events_.push_back(Event{Kind::kSaveUniverses, std::to_string(initial), {}, {}});
    if (saveUniverses_.empty()) {
      ADD_FAILURE() << "ScriptedOperator: unscripted save-universes choice (initial " << initial << ")";
      return initial;
    }
    int answer = saveUniverses_.front();
    saveUniverses_.pop_front();
    return answer;
  }

 private:
  std::vector<std::string> TextsOf(Kind kind) const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
      if (e.kind == kind) out.push_back(e.text);
    }
    return out;
  }

  static std::optional<std::filesystem::path> Take(std::deque<std::optional<std::filesystem::path>>& queue,
                                                   const char* what, const FileDialogRequest& request) {
    if (queue.empty()) {
      ADD_FAILURE() << "ScriptedOperator: unscripted " << what << " \"" << request.title << "\" (filter \""
                    << request.filter << "\")";
      return std::nullopt;
    }
    std::optional<std::filesystem::path> answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  std::vector<Event> events_;
  std::deque<bool> asks_;
  std::deque<std::optional<std::filesystem::path>> openFiles_;
  std::deque<std::optional<std::filesystem::path>> saveFiles_;
  std::deque<int> saveUniverses_;
};

}  // namespace tavir::testing
