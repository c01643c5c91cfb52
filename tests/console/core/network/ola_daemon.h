#pragma once

// olad (OLA's daemon, an independent Art-Net and E1.31 implementation) in a network namespace, as
// an unprivileged user (olad refuses root) with a config folder of its own: only the chosen plugin
// runs, on the namespace's address.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/core/network/net_adapter.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace tavir::testing {

enum class OlaPlugin { kArtNet, kE131 };

class OlaDaemon {
 public:
  // The E1.31 device has this many input and this many output ports.
  static constexpr int kE131Ports = 4;

  OlaDaemon(std::string netns, std::uint32_t address, OlaPlugin running = OlaPlugin::kArtNet)
      : netns_(std::move(netns)) {
    const auto dir = config_.path();
    const bool artNet = running == OlaPlugin::kArtNet;
    std::ofstream(dir / "ola-artnet.conf")
        << "enabled = " << (artNet ? "true" : "false") << "\nip = " << DottedAddress(address)
        << "\nnet = 0\nsubnet = 0\nuse_limited_broadcast = false\nalways_broadcast = false\n";
    std::ofstream(dir / "ola-e131.conf")
        << "enabled = " << (artNet ? "false" : "true") << "\nip = " << DottedAddress(address)
        << "\ninput_ports = " << kE131Ports << "\noutput_ports = " << kE131Ports
        << "\nignore_preview = true\nprepend_hostname = false\n";
    for (const char* plugin :
         {"espnet",  "kinet",  "osc",        "pathport",         "sandnet",   "shownet",  "usbpro",  "usbdmx",
          "opendmx", "dummy",  "stageprofi", "ftdidmx",          "gpio",      "spi",      "uartdmx", "renard",
          "milinst", "karate", "nanoleaf",   "openpixelcontrol", "dmx4linux", "usbserial"}) {
      std::ofstream(dir / ("ola-" + std::string(plugin) + ".conf")) << "enabled = false\n";
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) ::chmod(entry.path().c_str(), 0666);
    ::chmod(dir.c_str(), 0777);
    const std::string log = (dir / "olad.log").string();
    std::vector<std::string> args = {"ip",
                                     "netns",
                                     "exec",
                                     netns_,
                                     "setpriv",
                                     "--reuid=nobody",
                                     "--regid=nogroup",
                                     "--clear-groups",
                                     "olad",
                                     "-c",
                                     dir.string(),
                                     "-l",
                                     "3",
                                     "--no-http",
                                     "--no-register-with-dns-sd"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "ip", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~OlaDaemon() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  OlaDaemon(const OlaDaemon&) = delete;
  OlaDaemon& operator=(const OlaDaemon&) = delete;

  bool started() const { return pid_ > 0; }
  // olad's own process: `ip netns exec` and setpriv both exec into it.
  pid_t pid() const { return pid_; }
  std::string Log() const {
    std::ifstream in(config_.path() / "olad.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs an OLA client tool in the daemon's namespace; its standard output, and whether it succeeded.
  bool Client(const std::string& arguments, std::string* output = nullptr) const {
    FILE* pipe = ::popen(("ip netns exec " + netns_ + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    std::array<char, 4096> chunk;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) text.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    if (output != nullptr) *output = text;
    return status == 0;
  }
  const std::filesystem::path& folder() const { return config_.path(); }

  // The levels OLA received in `universe`, read with its own recorder: "OLA Show", then lines of
  // "<universe> <level>,<level>,..." and delays.
  std::vector<int> RecordedLevels(int universe) const {
    const auto file = folder() / "show.txt";
    std::filesystem::remove(file);
    // The recorder runs past its duration while no data comes, hence the outer bound.
    Client("timeout 5 ola_recorder --record " + file.string() + " --universes " + std::to_string(universe) +
           " --duration 2");
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
      if (line.rfind(std::to_string(universe) + " ", 0) == 0) last = line;
    std::vector<int> levels;
    std::istringstream values(last.substr(last.find(' ') + 1));
    for (std::string value; std::getline(values, value, ',');) levels.push_back(std::stoi(value));
    return levels;
  }

 private:
  std::string netns_;
  TempDir config_;
  pid_t pid_ = -1;
};

}  // namespace tavir::testing
