/*
 * Tests the Unix control socket. ControlServer passes each received word to its handler and
 * answers "ok" or an error text, and SendControlWord is the client. A server and its client on one
 * thread would block each other, so the client sends from another thread while QTest::qWaitFor
 * runs this thread's event loop.
 */
#include "console/ui/control/control_server.h"

#include <gtest/gtest.h>

#include <QTest>
#include <future>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

// Sends from another thread while this one runs the server's event loop.
std::string SendAndServe(const std::filesystem::path& socket, const std::string& word) {
  // std::launch::async starts a new thread at once, so sending does not wait until get() is
  // called.
  auto answer = std::async(std::launch::async, [&] { return SendControlWord(socket, word); });
  // qWaitFor processes events between polls, and that is what lets the server accept and answer.
  // It gives up after 10 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                              10000));
  return answer.get();
}

TEST(ControlServer, RunsKnownWordsAndRefusesOthers) {
  testing::TempDir folder;
  const auto socket = folder / "control.sock";
  std::vector<std::string> received;
  ControlServer server(socket, [&](const std::string& word) {
    received.push_back(word);
    // The handler's result picks the answer, but the handler is called for every word, as
    // `received` shows below.
    return word == "play" || word == "stop";
  });
  std::string error;
  ASSERT_TRUE(server.Listen(error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(socket.c_str(), &st), 0);
  // All group and other permission bits must be clear.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "only the owner may connect";

  EXPECT_EQ(SendAndServe(socket, "play"), "ok");
  EXPECT_EQ(SendAndServe(socket, "dance"), "error: unknown command (play, pause or stop)");
  EXPECT_EQ(received, (std::vector<std::string>{"play", "dance"}));
}

TEST(ControlServer, ALiveConsoleKeepsItsSocketAndAStaleOneIsReplaced) {
  testing::TempDir folder;
  const auto socket = folder / "control.sock";
  auto first = std::make_unique<ControlServer>(socket, [](const std::string&) { return true; });
  std::string error;
  ASSERT_TRUE(first->Listen(error));
  ControlServer second(socket, [](const std::string&) { return true; });
  // The first server's live socket makes a second Listen on the same path fail with an error
  // naming another console.
  EXPECT_FALSE(second.Listen(error));
  EXPECT_NE(error.find("another console"), std::string::npos);
  first.reset();
  // A regular file left at the socket path counts as stale, and Listen replaces it.
  testing::WriteText(socket, "left over");  // what a crashed console leaves
  ControlServer third(socket, [](const std::string&) { return true; });
  EXPECT_TRUE(third.Listen(error)) << error;
}

TEST(ControlServer, NobodyListening) {
  testing::TempDir folder;
  // rfind from position 0 tests for the prefix only.
  EXPECT_EQ(SendControlWord(folder / "none.sock", "play").rfind("error: no console answers", 0), 0u);
}

}  // namespace
}  // namespace tavir
