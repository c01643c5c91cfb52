#pragma once

// The C test host (foreign_host.c) as a child process whose standard input and output the test
// holds: it sends commands and waits for each "ok".

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/box_process.h"

namespace tavir::testing {

class ForeignHost {
 public:
  ForeignHost(const std::filesystem::path& workDir, int channelCount, const std::string& mode) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{TAVIR_FOREIGN_HOST_PATH, workDir.string(), TAVIR_COMPAT_LIB_DIR,
                                 std::to_string(channelCount), mode},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    commands_ = ::fdopen(in[1], "w");
    replies_ = ::fdopen(out[0], "r");
  }
  ~ForeignHost() {
    if (commands_ != nullptr) std::fclose(commands_);
    if (replies_ != nullptr) std::fclose(replies_);
  }
  ForeignHost(const ForeignHost&) = delete;
  ForeignHost& operator=(const ForeignHost&) = delete;

  // The host's next answer: "ok", "fail: ..." or "" when it has gone.
  std::string Reply() {
    char line[512];
    if (replies_ == nullptr || std::fgets(line, sizeof line, replies_) == nullptr) return "";
    std::string reply(line);
    while (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
  }

  std::string Send(const std::string& command) {
    if (commands_ == nullptr) return "";
    std::fprintf(commands_, "%s\n", command.c_str());
    std::fflush(commands_);
    return Reply();
  }

  // Stops the device, unloads the libraries and returns the host's exit status.
  int Finish() {
    const std::string reply = Send("stop");
    const int status = process_ ? process_->Wait(std::chrono::milliseconds(10000)) : -1;
    return reply == "ok" ? status : -1;
  }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::FILE* commands_ = nullptr;
  std::FILE* replies_ = nullptr;
};

}  // namespace tavir::testing
