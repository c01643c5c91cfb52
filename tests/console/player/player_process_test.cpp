// The tavir-player program itself, on a simulated box (tavir-boxsim) in real time: it plays to the
// box, survives the box being unplugged and plugged back, reloads on SIGHUP, answers its control
// socket and ends cleanly on SIGTERM with the box dark.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/core/control/instance_control.h"
#include "tests/console/player/player_rig.h"
#include "tests/support/box_process.h"

namespace tavir {
namespace {

using testing::BoxProcess;
using testing::ChildProcess;
using testing::ReadDump;
using testing::WaitFor;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string SendWord(const std::filesystem::path& socket, const std::string& word) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  std::string answer;
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = word + "\n";
    [[maybe_unused]] const auto sent = ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    char buffer[128] = {};
    const ssize_t got = ::recv(client, buffer, sizeof buffer - 1, 0);
    if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
  }
  ::close(client);
  return answer;
}

// Spawn actions that send the child's standard error to a file.
class StderrToFile {
 public:
  explicit StderrToFile(const std::filesystem::path& path) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 2, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  ~StderrToFile() { posix_spawn_file_actions_destroy(&actions_); }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

TEST(PlayerProcess, PlaysToTheBoxThroughUnplugReloadAndControlAndStopsDark) {
  testing::PlayerRig rig;
  rig.WriteProgram("001.shw", {{60000, 0, 77}, {60000, 0, 77}});
  const auto boxes = rig.folder / "boxes";
  const auto runtime = rig.folder / "runtime";
  std::filesystem::create_directories(boxes);
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("VXUSBDMX_SIM_DIR", boxes.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const auto work = std::filesystem::canonical(rig.folder.path());
  const auto log = rig.folder / "player.log";

  auto box = std::make_unique<BoxProcess>(
      TAVIR_BOXSIM_PATH, std::vector<std::string>{"--socket-dir", boxes.string(), "--name", "box1",
                                                  "--dump-reports", (rig.folder / "dump1.txt").string()});
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(boxes / "box1.sock"); }));
  StderrToFile toLog(log);
  ChildProcess player(
      {TAVIR_PLAYER_PATH, "--folder", work.string(), "--loop", (work / "TR-Chases/001.shw").string()},
      toLog.get());
  ASSERT_TRUE(player.running());
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump1.txt").universes[0] == 77; }))
      << ReadText(log);

  // Unplugged and plugged back: the new box gets the levels that play.
  box.reset();
  box = std::make_unique<BoxProcess>(
      TAVIR_BOXSIM_PATH, std::vector<std::string>{"--socket-dir", boxes.string(), "--name", "box1",
                                                  "--dump-reports", (rig.folder / "dump2.txt").string()});
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump2.txt").universes[0] == 77; }))
      << ReadText(log);

  player.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([&] {
    return ReadText(log).find("<5>reading the settings and schedules again") != std::string::npos;
  }));
  const auto socket = ControlSocketPath(work, 1);
  ASSERT_TRUE(socket);
  EXPECT_TRUE(WaitFor([&] { return SendWord(*socket, "pause") == "ok\n"; })) << ReadText(log);
  EXPECT_EQ(SendWord(*socket, "dance"), "error: unknown command (play, pause or stop)\n");

  EXPECT_EQ(player.Stop(), 0) << ReadText(log);
  EXPECT_NE(ReadText(log).find("<5>stopped; outputs dark"), std::string::npos) << ReadText(log);
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump2.txt").universes[0] == 0; }))
      << "the box is left dark";
  EXPECT_FALSE(std::filesystem::exists(*socket)) << "the control socket goes with the player";
}

}  // namespace
}  // namespace tavir
