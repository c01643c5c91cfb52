#pragma once

// A tavir-boxsim process for tests that drive a box from a library loaded as a foreign program, and
// an independent decoder of the box's report dump (--dump-reports).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavir::testing {

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// A program run with posix_spawn, ended with SIGTERM (and SIGKILL if it does not go).
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv, posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0], actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  }
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  void Signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
  }
  // Ends the process the hard way: it removes nothing, its socket file stays behind.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The exit status, or -1 when it had to be killed or did not exit normally.
  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return Wait(std::chrono::milliseconds(5000));
  }
  // Waits for the process to end by itself; the exit status, or -1 after killing it at the timeout.
  int Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// A tavir-boxsim process (`boxsim` is the program's path).
class BoxProcess : public ChildProcess {
 public:
  BoxProcess(const std::string& boxsim, std::vector<std::string> args)
      : ChildProcess([&] {
          args.insert(args.begin(), boxsim);
          return args;
        }()) {}
};

// One DMX slice the box received.
struct DumpSlice {
  std::uint8_t command = 0;  // 0xD0 universe 0, 0x51 universe 1
  int offset = 0;
  int count = 0;
};

// One command report the box received (anything but a DMX slice): its command byte and the
// payload from report byte 4, as the host wrote it.
struct DumpCommand {
  std::uint8_t command = 0;
  std::vector<std::uint8_t> payload;
};

struct DumpView {
  std::size_t lines = 0;
  bool wellFormed = true;
  std::vector<std::uint8_t> commands;  // every report's command byte, in order
  std::vector<DumpSlice> slices;
  std::vector<DumpCommand> hardCommands;  // in order
  std::array<std::uint8_t, 1024> universes{};
};

inline std::uint8_t HexDigit(char c) {
  return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
}

// Reads the box's report dump and reassembles the two universes from the DMX slices in it.
inline DumpView ReadDump(const std::filesystem::path& path) {
  DumpView view;
  std::ifstream in(path);
  std::string line;
  long long lastTime = -1;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos || line.size() - space - 1 != 130) {
      view.wellFormed = false;
      continue;
    }
    const long long time = std::stoll(line.substr(0, space));
    if (time < lastTime) view.wellFormed = false;
    lastTime = time;
    std::array<std::uint8_t, 65> r{};
    for (std::size_t i = 0; i < 65; ++i) {
      r[i] = static_cast<std::uint8_t>(HexDigit(line[space + 1 + 2 * i]) << 4 |
                                       HexDigit(line[space + 2 + 2 * i]));
    }
    ++view.lines;
    const auto command = static_cast<std::uint8_t>(r[1] ^ r[2] ^ r[3]);
    view.commands.push_back(command);
    if (command != 0xD0 && command != 0x51) {
      view.hardCommands.push_back({command, std::vector<std::uint8_t>(r.begin() + 4, r.end())});
      continue;
    }
    const int mask = r[2] | r[3] << 8;
    auto unswap = [](std::uint8_t b) { return ((b >> 4) | (b << 4)) & 0xFF; };
    const int offset = ((unswap(r[4]) | unswap(r[5]) << 8) ^ mask) & 0xFFFF;
    const int count = (r[6] ^ r[2]) | ((r[7] ^ r[3]) << 8);
    if (offset + count > 512 || count > 54) {
      view.wellFormed = false;
      continue;
    }
    view.slices.push_back({command, offset, count});
    std::copy_n(r.begin() + 11, count, view.universes.begin() + (command == 0x51 ? 512 : 0) + offset);
  }
  return view;
}

}  // namespace tavir::testing
