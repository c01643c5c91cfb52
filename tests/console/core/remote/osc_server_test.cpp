/*
 * Runs the OSC server on a real UDP port against a fake console and reaches it through liblo, the
 * oscsend command and raw sockets. FakeConsole records each action it is given under a mutex and
 * can refuse one chosen verb. FeedbackReceiver is a liblo server standing in for a subscribed
 * client and keeps the last message it got on each path. Each fixture test starts the server on
 * port 0, reads back the port it got and sends to 127.0.0.1. Because delivery is asynchronous,
 * every check waits through Eventually.
 */
#include "console/core/remote/osc_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "console/core/remote/osc_mapping.h"

namespace tavir {
namespace {

// Waits for something that another thread or process makes happen; the bound only keeps a broken
// build from hanging.
bool Eventually(const std::function<bool()>& done) {
  // Polls every 5 ms until done() holds and returns false after ten seconds, so a caller can
  // assert on the result rather than hang.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class FakeConsole : public RemoteConsole {
 public:
  // The server calls this while the test reads actions(), hence the lock. The refused verb gets
  // the stored refusal, and any other verb a default reply.
  RemoteReply Run(const RemoteAction& action) override {
    std::lock_guard lock(mutex_);
    actions_.push_back(action);
    return action.verb == refusedVerb_ ? refusal_ : RemoteReply{};
  }
  RemoteState State() const override {
    std::lock_guard lock(mutex_);
    return state_;
  }
  // The server checks /tavir/program names against this list, which is why Secret.shw never
  // reaches Run in the first test.
  std::vector<std::string> ProgramNames() const override { return {"Intro.shw", "演出.shw"}; }
  std::vector<std::string> ShowListRows() const override { return {}; }

  std::vector<RemoteAction> actions() const {
    std::lock_guard lock(mutex_);
    return actions_;
  }
  void SetStep(std::string step) {
    std::lock_guard lock(mutex_);
    state_.stepCounter = std::move(step);
  }
  void Refuse(RemoteVerb verb, std::string message) {
    std::lock_guard lock(mutex_);
    refusedVerb_ = verb;
    refusal_.outcome = RemoteOutcome::kRefused;
    refusal_.messages = {std::move(message)};
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RemoteAction> actions_;
  RemoteState state_;
  std::optional<RemoteVerb> refusedVerb_;
  RemoteReply refusal_;
};

// A client's receiving end, through liblo's own server: keeps what arrives, by path.
class FeedbackReceiver {
 public:
  // A null port lets liblo pick a free one, and the method with null path and null types sends
  // every incoming message to Keep.
  FeedbackReceiver() : server_(lo_server_new_with_proto(nullptr, LO_UDP, nullptr)) {
    lo_server_add_method(server_, nullptr, nullptr, &FeedbackReceiver::Keep, this);
  }
  ~FeedbackReceiver() { lo_server_free(server_); }
  int port() const { return lo_server_get_port(server_); }

  // The last text or integer received at `path`, formatted; waits until `expected` arrives.
  bool Receives(const std::string& path, const std::string& expected) {
    // Before each check it drains every pending datagram without blocking, so the stored value is
    // the newest one at that path.
    return Eventually([&] {
      while (lo_server_recv_noblock(server_, 0) > 0) {
      }
      const auto found = last_.find(path);
      return found != last_.end() && found->second == expected;
    });
  }

 private:
  // String and int32 arguments are joined with '|', and other types add nothing. Each path keeps
  // only its latest text, so "refused|…" stands for a two-argument reply.
  static int Keep(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* self) {
    std::string text;
    for (int i = 0; i < argc; ++i) {
      if (i > 0) text += '|';
      if (types[i] == LO_STRING) text += &argv[i]->s;
      if (types[i] == LO_INT32) text += std::to_string(argv[i]->i);
    }
    static_cast<FeedbackReceiver*>(self)->last_[path] = text;
    return 0;
  }

  lo_server server_;
  std::map<std::string, std::string> last_;
};

class OscServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoteSettings settings;
    settings.osc = true;
    // Port 0 asks for any free port; target_ is built after Start, when port() holds the real one.
    settings.oscPort = 0;
    ASSERT_TRUE(server_.Start(settings).ok());
    target_ = lo_address_new("127.0.0.1", std::to_string(server_.port()).c_str());
  }
  void TearDown() override { lo_address_free(target_); }

  bool ConsoleGot(std::size_t count) {
    return Eventually([&] { return console_.actions().size() >= count; });
  }

  FakeConsole console_;
  OscServer server_{console_};
  lo_address target_ = nullptr;
};

TEST_F(OscServerTest, ActionsFromLibloAndOscsendReachTheConsoleAndNamesOutsideTheListDoNot) {
  lo_send(target_, "/tavir/channel", "iii", 2, 10, 128);
  lo_send(target_, "/tavir/program", "s", "Secret.shw");
  lo_send(target_, "/tavir/program", "s", "演出.shw");
  // Three messages went out but only two should arrive, because Secret.shw is not among the
  // program names; the exact count of 3 below, after oscsend's message, confirms it never ran.
  ASSERT_TRUE(ConsoleGot(2));
  // Needs oscsend on the PATH. Its float 0.5 must map to 128, as in the mapping table.
  const std::string oscsend = "oscsend 127.0.0.1 " + std::to_string(server_.port()) + " /tavir/master f 0.5";
  ASSERT_EQ(0, std::system(oscsend.c_str()));
  ASSERT_TRUE(ConsoleGot(3));

  const auto actions = console_.actions();
  ASSERT_EQ(3u, actions.size());
  EXPECT_EQ(RemoteVerb::kSetChannel, actions[0].verb);
  EXPECT_EQ(2, actions[0].universe);
  EXPECT_EQ(10, actions[0].channel);
  EXPECT_EQ(128, actions[0].level);
  EXPECT_EQ(RemoteVerb::kOpenProgram, actions[1].verb);
  EXPECT_EQ("演出.shw", actions[1].program);
  EXPECT_EQ(RemoteVerb::kSetMaster, actions[2].verb);
  EXPECT_EQ(128, actions[2].level);
}

TEST_F(OscServerTest, SubscriberGetsTheStateItsChangesAndTheRefusals) {
  // The step is set before subscribing so that the first full state sent to the new subscriber
  // already reads "1 /4".
  console_.SetStep("1 /4");
  FeedbackReceiver receiver;
  // The argument is the reply port, so state and replies go to the receiver rather than to the
  // sending address's port.
  lo_send(target_, "/tavir/subscribe", "i", receiver.port());
  EXPECT_TRUE(receiver.Receives("/tavir/state/step", "1 /4"));
  // The fake's untouched play state goes out as "stopped".
  EXPECT_TRUE(receiver.Receives("/tavir/state/play", "stopped"));
  // Only the fake's state changes; the subscriber must receive the new step without asking again.
  console_.SetStep("2 /4");
  EXPECT_TRUE(receiver.Receives("/tavir/state/step", "2 /4"));

  console_.Refuse(RemoteVerb::kOpenProgram, "请先停止播放！");
  lo_send(target_, "/tavir/program", "s", "Intro.shw");
  EXPECT_TRUE(receiver.Receives("/tavir/reply", "refused|请先停止播放！"));
  // An integer master of 300 is invalid, and the reply carries the mapper's reason after the word
  // "invalid".
  lo_send(target_, "/tavir/master", "i", 300);
  EXPECT_TRUE(receiver.Receives("/tavir/reply",
                                "invalid|a master given as an integer must be a whole number from 0 to 255"));
}

int UdpSocketAt(const char* address) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, address, &local.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends to the server on loopback and ignores errors, since lost datagrams are part of what the
// flood test expects.
void SendFrom(int fd, std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  (void)sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

TEST_F(OscServerTest, AFloodingSenderIsCutToItsShareAndOthersStillGetThrough) {
  const int flooder = UdpSocketAt("127.0.0.1");
  const int other = UdpSocketAt("127.0.0.2");
  ASSERT_GE(flooder, 0);
  ASSERT_GE(other, 0);
  // Each master message the budget lets through becomes one recorded action, so the action count
  // measures what got past.
  const auto master = EncodeOscMessage({"/tavir/master", {std::int64_t{1}}});
  constexpr int kFlood = 3000;
  for (int i = 0; i < kFlood; ++i) {
    SendFrom(flooder, server_.port(), master);
    // Short breaks let the server read, so the socket's buffer, not the budget, drops few.
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The flood may fill the socket's buffer and push out the other's datagram: it sends until heard.
  const auto stop = EncodeOscMessage({"/tavir/stop", {}});
  // Each poll sends the stop once more until the fake has recorded a kStop, since any single
  // datagram may be lost.
  ASSERT_TRUE(Eventually([&] {
    SendFrom(other, server_.port(), stop);
    for (const auto& action : console_.actions())
      if (action.verb == RemoteVerb::kStop) return true;
    return false;
  }));
  // Reading 3000 datagrams spans at most a few budget windows on any machine that runs this.
  EXPECT_LT(console_.actions().size(), static_cast<std::size_t>(kFlood / 3));
  close(flooder);
  close(other);
}

// A second server on a port already held must fail with a message naming that port and must not be
// running; once the first stops and frees the port, the same start succeeds.
TEST(OscServer, ABusyPortIsReportedAndStopReleasesIt) {
  FakeConsole console;
  OscServer first(console), second(console);
  RemoteSettings settings;
  settings.oscPort = 0;
  ASSERT_TRUE(first.Start(settings).ok());
  settings.oscPort = first.port();
  const Status busy = second.Start(settings);
  ASSERT_FALSE(busy.ok());
  EXPECT_NE(std::string::npos, busy.message().find(std::to_string(settings.oscPort))) << busy.message();
  EXPECT_FALSE(second.running());
  first.Stop();
  EXPECT_TRUE(second.Start(settings).ok());
}

}  // namespace
}  // namespace tavir
