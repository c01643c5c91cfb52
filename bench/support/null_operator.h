#pragma once

#include <cstdio>
#include <cstdlib>

#include "common/operator_port.h"

namespace tavir::bench {

// The measurements ask the operator nothing; a dialog means the run went wrong.
class NullOperator : public OperatorPort {
 public:
  void Message(const std::string& text, const std::string&) override { Fail(text); }
  bool Ask(const std::string& text, const std::string&) override { return Fail(text), false; }
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& r) override { return Fail(r.title), std::nullopt; }
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& r) override { return Fail(r.title), std::nullopt; }
  int ChooseSaveUniverses(int initial) override { return initial; }

 private:
  static void Fail(const std::string& text) {
    std::fprintf(stderr, "unexpected dialog: %s\n", text.c_str());
    std::exit(1);
  }
};

}  // namespace tavir::bench
