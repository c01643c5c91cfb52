#include "console/core/control/control_socket_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

int Connect(const std::filesystem::path& path) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(client);
    return -1;
  }
  return client;
}

// What a `tavir --send` client does: connect, send a line, read the answer.
std::string Send(const std::filesystem::path& path, const std::string& line, ControlSocketServer& server) {
  const int client = Connect(path);
  if (client < 0) return "no connection";
  [[maybe_unused]] const auto sent = ::send(client, line.data(), line.size(), MSG_NOSIGNAL);
  server.Serve();
  char answer[128] = {};
  const ssize_t got = ::recv(client, answer, sizeof answer - 1, 0);
  ::close(client);
  return got > 0 ? std::string(answer, static_cast<std::size_t>(got)) : "";
}

TEST(ControlSocketServer, AnswersEachLineAndRefusesASecondServer) {
  testing::TempDir folder;
  const auto path = folder / "control.sock";
  std::vector<std::string> words;
  ControlSocketServer server(path, [&](const std::string& word) {
    words.push_back(word);
    return word == "play" || word == "stop";
  });
  std::string error;
  ASSERT_TRUE(server.Listen(error)) << error;
  EXPECT_EQ(Send(path, "play\n", server), "ok\n");
  EXPECT_EQ(Send(path, " stop \r\n", server), "ok\n");
  EXPECT_EQ(Send(path, "dance\n", server), "error: unknown command (play, pause or stop)\n");
  EXPECT_EQ(Send(path, std::string(100, 'x'), server), "") << "an overlong line is no word of ours";
  EXPECT_EQ(words, (std::vector<std::string>{"play", "stop", "dance"}));

  ControlSocketServer second(path, [](const std::string&) { return true; });
  EXPECT_FALSE(second.Listen(error));
  EXPECT_NE(error.find("another console answers"), std::string::npos);
}

// The server answers on its owner's thread: a client that sends its word a byte at a time, slower
// than a whole line may take, is dropped and its word never runs.
TEST(ControlSocketServer, DropsAClientThatTricklesItsLine) {
  testing::TempDir folder;
  const auto path = folder / "control.sock";
  std::vector<std::string> words;
  ControlSocketServer server(path, [&](const std::string& word) {
    words.push_back(word);
    return true;
  });
  std::string error;
  ASSERT_TRUE(server.Listen(error)) << error;
  const int client = Connect(path);
  ASSERT_GE(client, 0);
  std::thread trickle([client] {
    for (const char c : std::string("play\n")) {
      [[maybe_unused]] const auto sent = ::send(client, &c, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  server.Serve();
  trickle.join();
  ::close(client);
  EXPECT_TRUE(words.empty()) << "the trickled word ran: " << words.front();
  EXPECT_EQ(Send(path, "play\n", server), "ok\n") << "the next client is served";
}

TEST(ControlSocketServer, TakesOverASocketLeftBehindAndRemovesItsOwn) {
  testing::TempDir folder;
  const auto path = folder / "control.sock";
  {
    ControlSocketServer crashed(path, [](const std::string&) { return true; });
    std::string error;
    ASSERT_TRUE(crashed.Listen(error));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  std::ofstream(path) << "stale";
  ControlSocketServer server(path, [](const std::string&) { return true; });
  std::string error;
  EXPECT_TRUE(server.Listen(error)) << error;
  EXPECT_EQ(Send(path, "play\n", server), "ok\n");
}

}  // namespace
}  // namespace tavir
