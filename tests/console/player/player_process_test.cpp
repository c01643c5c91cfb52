// The tavir-player program itself, on a simulated box (tavir-boxsim) in real time: it plays to the
// box, survives the box being unplugged and plugged back, reloads on SIGHUP, answers its control
// socket and the remote servers its settings enable, and ends cleanly on SIGTERM with the box dark.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/profile_file.h"
#include "console/core/base/setting_keys.h"
#include "console/core/control/instance_control.h"
#include "console/core/remote/osc_message.h"
#include "console/core/remote/remote_settings.h"
#include "tests/console/player/player_rig.h"
#include "tests/support/box_process.h"
#include "tests/support/http_client.h"

namespace tavir {
namespace {

using testing::BoxProcess;
using testing::ChildProcess;
using testing::ReadDump;
using testing::WaitFor;

// Reads the whole file as one string; a file that cannot be opened gives an empty string, so
// callers can search it before the child has written anything.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Connects to the Unix control socket, sends one word ending in a newline and returns what a
// single recv brings, at most 127 bytes. A failed connect or no reply gives an empty string, which
// lets WaitFor keep asking until the socket answers.
std::string SendWord(const std::filesystem::path& socket, const std::string& word) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // strncpy copies at most sizeof sun_path minus one bytes, and the zeroed struct keeps the last
  // byte zero, so a long path is cut but stays terminated.
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  std::string answer;
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = word + "\n";
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the test process;
    // a failed send shows up as an empty answer.
    [[maybe_unused]] const auto sent = ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    char buffer[128] = {};
    const ssize_t got = ::recv(client, buffer, sizeof buffer - 1, 0);
    if (got > 0) answer.assign(buffer, static_cast<std::size_t>(got));
  }
  ::close(client);
  return answer;
}

// A loopback port of `type` (SOCK_STREAM, SOCK_DGRAM) that nothing holds now.
std::uint16_t FreeLoopbackPort(int type) {
  // Binding to port 0 makes the kernel pick a free port, read back with getsockname. The socket is
  // closed before returning, so the port is free but not reserved, and 0 comes back if bind or
  // getsockname fails.
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Sends one OSC message with no arguments as a single UDP datagram to the loopback port and waits
// for no answer.
void SendOsc(std::uint16_t port, const std::string& path) {
  const auto datagram = EncodeOscMessage(OscMessage{path, {}});
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  [[maybe_unused]] const auto sent =
      ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  ::close(fd);
}

// Waits until the player's state over HTTP says `play` ("playing", "stopped"), asking no more
// often than its rate limit allows.
bool WaitForPlayState(std::uint16_t httpPort, const std::string& play) {
  // Looks for the JSON fragment "play":"playing" (or "stopped") in the body; 100 tries 50 ms apart
  // give the player about five seconds.
  const std::string wanted = R"("play":")" + play + '"';
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (testing::Get(httpPort, "/api/v1/state").body.find(wanted) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Spawn actions that send the child's standard error to a file.
class StderrToFile {
 public:
  // Descriptor 2 is redirected in the child only, so the test's own standard error stays as it is;
  // O_TRUNC empties the file first.
  explicit StderrToFile(const std::filesystem::path& path) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 2, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  ~StderrToFile() { posix_spawn_file_actions_destroy(&actions_); }
  // Copying is deleted so the actions object is destroyed exactly once.
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;
  // The pointer is valid only while this object lives, so it must outlive the spawn that uses it.
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// A working folder with a looping program, a simulated box and the player's runtime folders.
struct ProcessRig {
  // Declared first because the paths below are built from its folder, and members are set up in
  // declaration order.
  testing::PlayerRig rig;
  std::filesystem::path boxes = rig.folder / "boxes";
  std::filesystem::path runtime = rig.folder / "runtime";
  std::filesystem::path log = rig.folder / "player.log";
  // Set in the constructor to the canonical folder, so the player gets an absolute path with any
  // symlinks resolved.
  std::filesystem::path work;

  ProcessRig() {
    rig.WriteProgram("001.shw", {{60000, 0, 77}, {60000, 0, 77}});
    // Makes the simulator's socket folder and the runtime folder, then closes the runtime folder
    // to others with 0700. It also points VXUSBDMX_SIM_DIR and XDG_RUNTIME_DIR at them; setenv
    // changes this process's environment, so every child spawned afterwards inherits them.
    std::filesystem::create_directories(boxes);
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("VXUSBDMX_SIM_DIR", boxes.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    work = std::filesystem::canonical(rig.folder.path());
  }
  std::filesystem::path Dump(const std::string& name) const { return rig.folder / name; }
  // Starts the simulator as box1 with its socket in the boxes folder and its reports going to the
  // named dump; starting again with another dump stands for plugging the box back in.
  std::unique_ptr<BoxProcess> StartBox(const std::string& dump) const {
    return std::make_unique<BoxProcess>(
        TAVIR_BOXSIM_PATH, std::vector<std::string>{"--socket-dir", boxes.string(), "--name", "box1",
                                                    "--dump-reports", Dump(dump).string()});
  }
  // The player's command line: loop program 001.shw, given by its path under the canonical folder.
  std::vector<std::string> PlayerLoopingTheProgram() const {
    return {TAVIR_PLAYER_PATH, "--folder", work.string(), "--loop", (work / "TR-Chases/001.shw").string()};
  }
  // Rereads the whole log on each call, so it sees lines the child has written since.
  bool Logged(const std::string& line) const { return ReadText(log).find(line) != std::string::npos; }
};

// Waits for the box socket before starting the player, so its first open can find the box.
TEST(PlayerProcess, PlaysToTheBoxThroughUnplugReloadAndControlAndStopsDark) {
  ProcessRig process;
  auto box = process.StartBox("dump1.txt");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(process.boxes / "box1.sock"); }));
  const auto& log = process.log;
  const auto& work = process.work;
  auto& rig = process.rig;
  StderrToFile toLog(log);
  ChildProcess player(process.PlayerLoopingTheProgram(), toLog.get());
  ASSERT_TRUE(player.running());
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump1.txt").universes[0] == 77; }))
      << ReadText(log);

  // Unplugged and plugged back: the new box gets the levels that play.
  box.reset();
  // Resetting the old BoxProcess stands for the unplug; the new box writes a fresh dump, so only
  // levels sent after the replug count.
  box = process.StartBox("dump2.txt");
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump2.txt").universes[0] == 77; }))
      << ReadText(log);

  // The log line is waited for before the control socket is used, so the words below reach the
  // reloaded player.
  player.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([&] {
    return ReadText(log).find("<5>reading the settings and schedules again") != std::string::npos;
  }));
  // The control socket for instance 1 of this folder; pause is retried until it answers "ok".
  const auto socket = ControlSocketPath(work, 1);
  ASSERT_TRUE(socket);
  EXPECT_TRUE(WaitFor([&] { return SendWord(*socket, "pause") == "ok\n"; })) << ReadText(log);
  EXPECT_EQ(SendWord(*socket, "dance"), "error: unknown command (play, pause or stop)\n");

  // Stop's result must be 0. Afterwards the log line, the dump going back to 0 and the socket file
  // being gone show the shutdown.
  EXPECT_EQ(player.Stop(), 0) << ReadText(log);
  EXPECT_NE(ReadText(log).find("<5>stopped; outputs dark"), std::string::npos) << ReadText(log);
  EXPECT_TRUE(WaitFor([&] { return ReadDump(rig.folder / "dump2.txt").universes[0] == 0; }))
      << "the box is left dark";
  EXPECT_FALSE(std::filesystem::exists(*socket)) << "the control socket goes with the player";
}

// Both remote servers get ports picked free just before saving; nothing holds them in between.
TEST(PlayerProcess, TakesRemoteCommandsOverHttpAndOscAcrossAReload) {
  ProcessRig process;
  RemoteSettings remote;
  remote.http = true;
  remote.httpPort = FreeLoopbackPort(SOCK_STREAM);
  remote.osc = true;
  remote.oscPort = FreeLoopbackPort(SOCK_DGRAM);
  // Saved before the player starts, so its first read of the settings turns both servers on.
  ProfileFile settings(process.work / kSettingsFileName);
  ASSERT_TRUE(SaveRemoteSettings(remote, settings).ok());
  auto box = process.StartBox("dump.txt");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(process.boxes / "box1.sock"); }));
  StderrToFile toLog(process.log);
  ChildProcess player(process.PlayerLoopingTheProgram(), toLog.get());
  ASSERT_TRUE(player.running());
  ASSERT_TRUE(WaitForPlayState(remote.httpPort, "playing")) << ReadText(process.log);
  EXPECT_TRUE(WaitFor([&] { return ReadDump(process.Dump("dump.txt")).universes[0] == 77; }));

  EXPECT_EQ(testing::Post(remote.httpPort, "/api/v1/stop").status, 200);
  EXPECT_TRUE(WaitForPlayState(remote.httpPort, "stopped"));

  // The reload plays the file again; the HTTP server moves to the port the settings now name.
  const std::uint16_t oldHttpPort = remote.httpPort;
  // A new free port is saved before SIGHUP so the reload has a different port to move to; a Get
  // status of 0 on the old port is taken as nothing listening there.
  remote.httpPort = FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(SaveRemoteSettings(remote, settings).ok());
  player.Signal(SIGHUP);
  ASSERT_TRUE(WaitForPlayState(remote.httpPort, "playing")) << ReadText(process.log);
  EXPECT_EQ(testing::Get(oldHttpPort, "/api/v1/state").status, 0) << "the old port is closed";
  EXPECT_EQ(testing::Post(remote.httpPort, "/api/v1/stop").status, 200);
  EXPECT_TRUE(WaitForPlayState(remote.httpPort, "stopped"));

  // The OSC server still works after the reload; its effect is read back over HTTP.
  SendOsc(remote.oscPort, "/tavir/play");
  EXPECT_TRUE(WaitForPlayState(remote.httpPort, "playing")) << ReadText(process.log);
  // No window to show it: the console's refusal comes back in the reply and goes to the log.
  const auto refused = testing::Post(remote.httpPort, "/api/v1/open-program", R"({"name":"001.shw"})");
  // The refusal text must appear in the HTTP reply body, and the same text in the log with the
  // "remote action:" prefix.
  EXPECT_NE(refused.body.find("请先停止播放！"), std::string::npos) << refused.status << " " << refused.body;
  EXPECT_TRUE(process.Logged("remote action: 请先停止播放！")) << ReadText(process.log);

  EXPECT_EQ(player.Stop(), 0) << ReadText(process.log);
  EXPECT_TRUE(process.Logged("<5>stopped; outputs dark")) << ReadText(process.log);
  // A status of 0 on the current port after Stop shows the HTTP server went with the process.
  EXPECT_EQ(testing::Get(remote.httpPort, "/api/v1/state").status, 0) << "the servers go with the player";
}

}  // namespace
}  // namespace tavir
