#pragma once

// A recorder in a child process that keeps its recording open until the test kills it, as a crash
// would end it: the writer's lock lasts as long as the process, and the file is left cut short.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>

#include "common/drd/drd_writer.h"

namespace tavir::testing {

class RecordingProcess {
 public:
  // Records `frames` frames into `path`; four universes of noise fill the stream's buffer, so frames
  // past the last checkpoint reach the file.
  RecordingProcess(const std::filesystem::path& path, int frames, bool newFormat = false) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      Record(path, frames, newFormat, ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    ready_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~RecordingProcess() { Kill(); }
  RecordingProcess(const RecordingProcess&) = delete;
  RecordingProcess& operator=(const RecordingProcess&) = delete;

  // Every frame is written and the file still open.
  bool ready() const { return ready_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  [[noreturn]] static void Record(const std::filesystem::path& path, int frames, bool newFormat, int ready) {
    constexpr int kUniverses = 4;
    DrdWriter writer;
    if (!writer.Start(path, 25, kUniverses, newFormat).ok()) ::_exit(2);
    std::array<DrdUniverse, kUniverses> frame{};
    for (int n = 0; n < frames; ++n) {
      for (int u = 0; u < kUniverses; ++u) {
        for (std::size_t c = 0; c < kDrdChannels; ++c)
          frame[u][c] = static_cast<std::uint8_t>(n * 7 + c * 13 + u);
      }
      if (writer.WriteFrame(frame) != DrdWriteResult::kOk) ::_exit(3);
    }
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(4);
    for (;;) ::pause();
  }

  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace tavir::testing
