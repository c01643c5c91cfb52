// The remote API against a whole console: a real CivetWeb server on 127.0.0.1 (or in network
// namespaces), a real HTTP and WebSocket client, the console's commands run on an owner thread of
// the test, as the window's thread runs them.

#include <gtest/gtest.h>

#include <atomic>

#include <condition_variable>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "console/core/console_remote.h"
#include "console/core/remote/remote_http_server.h"
#include "tests/console/core/network/net_namespaces.h"
#include "tests/console/core/support/console_host_fixture.h"
#include "tests/console/core/support/program_bytes.h"
#include "tests/support/http_client.h"

namespace tavir {
namespace {

using namespace std::chrono_literals;
using testing::Get;
using testing::HttpHeaders;
using testing::HttpResponse;
using testing::Post;
using testing::WebSocketClient;
using Json = nlohmann::json;

// The console's refusal text when a program is opened during playback; the refusal test expects it
// back as the only entry in messages.
constexpr char kStopPlaybackFirst[] = "请先停止播放！";
// A second a scene: long enough for the checks between two actions.
constexpr std::uint16_t kHold = 100;

// Parses with exceptions turned off, so a reply that is not JSON gives a discarded value instead
// of throwing.
Json Body(const HttpResponse& response) {
  return Json::parse(response.body, nullptr, false);
}

// A whole console on a fake device with a recording operator port, driven over HTTP. Console
// commands run only on owner_, which drains the remote's queued actions when woken and at least
// every 20ms; tests read console state through OnOwner.
class RemoteApiTest : public testing::ConsoleHostFixture {
 protected:
  // The router wraps the fixture's port and is shared by the console and the remote; TearDown
  // fails if any event reached that port.
  OperatorRouter router{port};
  std::unique_ptr<Console> console;
  std::unique_ptr<ConsoleRemote> remote;
  std::unique_ptr<RemoteHttpServer> server;
  // The remote's clock is read on the owner thread while tests advance it, hence atomic.
  std::atomic<std::uint64_t> nowMs{1000};

  void SetUp() override {
    // The device is connected and named before Start, so the first status poll finds it.
    device.SetConnected(true);
    device.SetIdentity("HALDOR-1024T", "HD1024T-000001", 0x0102);
    console = std::make_unique<Console>(ConsoleHost{folder.path(), device, router, timer, pacer, 1});
    console->Start();
    console->statusPoll().Tick(false);  // finds the box, which then takes output
    testing::WriteSteppedProgram(folder / "TR-Chases" / "show.shw", 3, kHold);
    testing::WriteSteppedProgram(folder / "TR-Chases" / "other.shw", 3, kHold);
    // Row 1 of the show list holds a program, row 2 none.
    port.QueueOpenFile(folder / "TR-Chases" / "other.shw");
    // AddProgramCommand takes the file queued with QueueOpenFile, which puts other.shw into row 1;
    // Clear then drops this setup's events, so TearDown sees only what the remote caused.
    console->showList().SelectRow(1);
    console->showList().AddProgramCommand();
    port.Clear();
    // The wake callback only flags the owner loop; the actions themselves run in Drain on that
    // thread.
    remote = std::make_unique<ConsoleRemote>(*console, router, [this] { WakeOwner(); });
    remote->SetClock([this] { return nowMs.load(); });
    remote->Publish();
    owner_ = std::thread([this] { OwnerLoop(); });
  }

  // Order matters: the server goes first so no request arrives, then the remote closes, the owner
  // thread stops and joins, and only then does the console shut down, so no Drain runs beside
  // Shutdown.
  void TearDown() override {
    server.reset();
    remote->Close();
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    owner_.join();
    console->Shutdown();
    EXPECT_TRUE(port.Events().empty())
        << "a remote action reached the operator's screen: " << port.Events().front().text;
  }

  // Port 0 overrides any port in options so the system picks a free one, which is read back
  // through server->port().
  std::uint16_t Serve(RemoteHttpOptions options = {}) {
    options.port = 0;
    server = std::make_unique<RemoteHttpServer>(*remote);
    EXPECT_TRUE(server->Start(options).ok());
    return server->port();
  }

  // Runs `work` on the owner's thread, between drains.
  void OnOwner(const std::function<void()>& work) {
    // The promise lives on this stack, and the wait below blocks until the owner has run work, so
    // work may capture locals by reference.
    std::promise<void> done;
    {
      std::lock_guard lock(mutex_);
      ownerWork_ = [&] {
        work();
        done.set_value();
      };
    }
    wake_.notify_all();
    done.get_future().wait();
  }

  // Waits, bounded, until the published state satisfies `wanted`.
  bool StateBecomes(const std::function<bool(const RemoteState&)>& wanted) {
    // Polls at most 500 times, 10ms apart, about five seconds, because the state changes only
    // after the owner thread drains and publishes.
    for (int i = 0; i < 500; ++i) {
      if (wanted(remote->State())) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Universe and channel are 1-based: universe 1 reads the device frames at index 0, and channel
  // 77 reads index 76, in the last frame only.
  bool BoxShows(int universe, int channel, int level) {
    for (int i = 0; i < 500; ++i) {
      const auto frames = device.FramesOf(static_cast<std::uint8_t>(universe - 1));
      if (!frames.empty() && frames.back().levels[static_cast<std::size_t>(channel - 1)] == level)
        return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  // Sets the flag under mutex_ so the owner's wait predicate cannot miss it between checking and
  // sleeping.
  void WakeOwner() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

  // The console's own thread: drains when woken and publishes the state now and then, as the
  // window does.
  void OwnerLoop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      // The 20ms timeout keeps Drain running even when nobody wakes the loop.
      wake_.wait_for(lock, 20ms, [this] { return woken_ || stop_ || ownerWork_; });
      woken_ = false;
      // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
      // before the predicate tests it again.
      auto work = std::move(ownerWork_);
      ownerWork_ = nullptr;
      // The lock is released while work and Drain run, so WakeOwner and OnOwner, which take
      // mutex_, are not held up meanwhile.
      lock.unlock();
      if (work) work();
      remote->Drain();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stop_ = false;
  std::function<void()> ownerWork_;
  std::thread owner_;
};

// Posts each action in turn, expects a 200 with outcome done, then checks on the owner thread that
// the console reached the matching state.
TEST_F(RemoteApiTest, EveryActionRunsThroughTheConsolesCommands) {
  const std::uint16_t portNumber = Serve();
  struct Step {
    const char* path;
    const char* body;
    std::function<bool()> reached;
  };
  const std::filesystem::path show = folder / "TR-Chases" / "show.shw";
  // After play-row with row 3, the engine's prevIndex is expected to read 2.
  const Step steps[] = {
      {"/api/v1/open-program", R"({"name":"show.shw"})",
       [&] { return console->files().programPath() == show; }},
      {"/api/v1/play", "", [&] { return console->modes().IsPlaying(); }},
      {"/api/v1/pause", "", [&] { return console->modes().playState.load() == PlayState::Paused; }},
      {"/api/v1/stop", "", [&] { return console->modes().IsStopped(); }},
      {"/api/v1/play-row", R"({"row":3})",
       [&] { return console->modes().IsPlaying() && console->engine().prevIndex() == 2; }},
      {"/api/v1/stop", "{}", [&] { return console->modes().IsStopped(); }},
      {"/api/v1/master", R"({"level":100})", [&] { return console->show().masterLevel.load() == 100; }},
      {"/api/v1/blackout", R"({"on":true})", [&] { return console->pump().blackout(); }},
      {"/api/v1/blackout", R"({"on":false})", [&] { return !console->pump().blackout(); }},
      {"/api/v1/channel", R"({"universe":1,"channel":77,"level":123})",
       [&] {
         // Channel 77 lands at index 76 of universe 1's output, and the fader page moves to the
         // one that starts at channel 64.
         return console->show().outputUniverses()[0][76] == 123 && console->faders().firstChannel() == 64;
       }},
      {"/api/v1/showlist/play", R"({"row":1})",
       [&] { return console->showList().programState() == ShowListRequests::ProgramState::Playing; }},
      {"/api/v1/showlist/stop", "",
       [&] {
         return console->showList().programState() == ShowListRequests::ProgramState::Stopped &&
                console->modes().IsStopped();
       }},
  };
  for (const Step& step : steps) {
    const HttpResponse response = Post(portNumber, step.path, step.body);
    EXPECT_EQ(response.status, 200) << step.path << " " << step.body << ": " << response.body;
    EXPECT_EQ(Body(response).value("outcome", ""), "done") << step.path;
    bool reached = false;
    // Checked on the owner thread, where the console's commands run.
    OnOwner([&] { reached = step.reached(); });
    EXPECT_TRUE(reached) << step.path << " " << step.body;
    if (std::string_view(step.path) == "/api/v1/channel") {
      EXPECT_TRUE(BoxShows(1, 77, 123)) << "the box did not get the level the remote asked for";
    }
  }
}

// Each refusal comes back as 409 with the console's own words in error or messages, and leaves the
// console as it was.
TEST_F(RemoteApiTest, TheConsolesRefusalsComeBackInTheReply) {
  const std::uint16_t portNumber = Serve();
  ASSERT_EQ(Post(portNumber, "/api/v1/open-program", R"({"name":"show.shw"})").status, 200);
  ASSERT_EQ(Post(portNumber, "/api/v1/play").status, 200);

  for (const char* name : {"other.shw", "show.shw"}) {
    const HttpResponse response = Post(portNumber, "/api/v1/open-program", Json{{"name", name}}.dump());
    EXPECT_EQ(response.status, 409) << name;
    EXPECT_EQ(Body(response)["messages"], Json::array({kStopPlaybackFirst})) << name;
  }
  OnOwner([&] { EXPECT_EQ(console->files().programPath().filename(), "show.shw"); });
  HttpResponse response;

  // Play-row is accepted only from a stopped console; after stop, pause has nothing to pause.
  EXPECT_EQ(Post(portNumber, "/api/v1/play-row", R"({"row":1})").status, 409)
      << "only from a stopped console";
  ASSERT_EQ(Post(portNumber, "/api/v1/stop").status, 200);
  EXPECT_EQ(Post(portNumber, "/api/v1/pause").status, 409) << "nothing plays";

  response = Post(portNumber, "/api/v1/open-program", R"({"name":"missing.shw"})");
  EXPECT_EQ(response.status, 409);
  EXPECT_NE(Body(response).value("error", "").find("no program"), std::string::npos);

  // Row 2 was left empty in SetUp, so the show list refuses it with exactly one message.
  response = Post(portNumber, "/api/v1/showlist/play", R"({"row":2})");
  EXPECT_EQ(response.status, 409) << "row 2 holds no program";
  EXPECT_EQ(Body(response)["messages"].size(), 1u) << response.body;

  ASSERT_EQ(Post(portNumber, "/api/v1/showlist/play", R"({"row":1})").status, 200);
  response = Post(portNumber, "/api/v1/play");
  EXPECT_EQ(response.status, 409) << "the show list holds the transport, as it does the window's buttons";
  EXPECT_NE(Body(response).value("error", "").find("show list"), std::string::npos);
  ASSERT_EQ(Post(portNumber, "/api/v1/showlist/stop").status, 200);
}

TEST_F(RemoteApiTest, ReadsListTheProgramsTheShowListTheStateAndTheApi) {
  const std::uint16_t portNumber = Serve();
  EXPECT_EQ(Body(Get(portNumber, "/api/v1/programs"))["programs"], Json::array({"other.shw", "show.shw"}))
      << "program files only: the exit scene is not a program";
  const Json rows = Body(Get(portNumber, "/api/v1/showlist"))["rows"];
  ASSERT_EQ(rows.size(), kShowListRows);
  // Rows show the program name without its extension.
  EXPECT_EQ(rows[0]["program"], "other");
  EXPECT_EQ(rows[1]["program"], "");

  ASSERT_EQ(Post(portNumber, "/api/v1/open-program", R"({"name":"show.shw"})").status, 200);
  ASSERT_EQ(Post(portNumber, "/api/v1/play").status, 200);
  const Json state = Body(Get(portNumber, "/api/v1/state"));
  EXPECT_EQ(state["type"], "state");
  EXPECT_EQ(state["play"], "playing");
  EXPECT_EQ(state["program"], "show.shw");
  // With default options the state carries master 255 and no fader levels.
  EXPECT_EQ(state["master"], 255);
  EXPECT_FALSE(state.contains("faderLevels")) << "levels only when switched on";
  // Play happened at clock 1000, so at 2500 the next publish reports timeMs 1500.
  nowMs += 1500;
  OnOwner([this] { remote->Publish(); });
  EXPECT_EQ(Body(Get(portNumber, "/api/v1/state"))["timeMs"], 1500) << "the time point counts from Play";

  const Json api = Body(Get(portNumber, "/api/v1/openapi.json"));
  EXPECT_EQ(api.value("openapi", ""), "3.0.3");
  for (const char* path : {"/state", "/play", "/play-row", "/open-program", "/master", "/blackout",
                           "/channel", "/showlist/play", "/showlist/stop", "/ws"}) {
    EXPECT_TRUE(api["paths"].contains(path)) << path;
  }
  const HttpResponse page = Get(portNumber, "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<html"), std::string::npos);
}

TEST_F(RemoteApiTest, TheWebSocketPushesEachChangeWithTheLevelsWhenAsked) {
  // The fourth option turns fader levels on, and the first pushed message then carries them.
  const std::uint16_t portNumber = Serve(RemoteHttpOptions{0, false, "", true});
  WebSocketClient client(portNumber, "/api/v1/ws");
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.WaitFor("\"blackout\":false")) << "the state on connecting";
  EXPECT_NE(client.messages().front().find("\"faderLevels\""), std::string::npos);

  ASSERT_EQ(Post(portNumber, "/api/v1/blackout", R"({"on":true})").status, 200);
  EXPECT_TRUE(client.WaitFor("\"blackout\":true"));
  ASSERT_EQ(Post(portNumber, "/api/v1/channel", R"({"universe":1,"channel":1,"level":201})").status, 200);
  // Channel 1 is the first entry of faderLevels, so it reads 201 after the channel action.
  EXPECT_TRUE(client.WaitFor("\"faderLevels\":[201,"));
  EXPECT_EQ(server->webSocketClients(), 1u);
}

// Each request is refused with its own status and a non-empty error; afterwards the state and the
// open program are still as SetUp left them.
TEST_F(RemoteApiTest, HostileRequestsGetClearErrorsAndChangeNothing) {
  const std::uint16_t portNumber = Serve();
  struct Hostile {
    const char* what;
    std::string method, path, body;
    HttpHeaders headers;
    int status;
  };
  HttpHeaders foreignUpgrade = testing::WebSocketUpgradeHeaders();
  foreignUpgrade.emplace_back("Origin", "http://evil.example");
  const Hostile hostile[] = {
      {"oversized", "POST", "/api/v1/master", std::string(64 * 1024, '{'), {}, 413},
      {"malformed", "POST", "/api/v1/master", R"({"level":)", {}, 400},
      {"unknown field", "POST", "/api/v1/master", R"({"level":1,"fade":2})", {}, 400},
      {"out of range", "POST", "/api/v1/channel", R"({"universe":1,"channel":0,"level":1})", {}, 400},
      {"a path for a name", "POST", "/api/v1/open-program", R"({"name":"../Setting.ini"})", {}, 400},
      {"another site's page",
       "POST",
       "/api/v1/blackout",
       R"({"on":true})",
       {{"Origin", "http://evil.example"}},
       403},
      {"a rebound name", "POST", "/api/v1/blackout", R"({"on":true})", {{"Host", "evil.example:9090"}}, 403},
      {"WebSocket from another site", "GET", "/api/v1/ws", "", foreignUpgrade, 403},
      {"wrong key", "POST", "/api/v1/blackout", R"({"on":true})", {{"X-Tavir-Key", "guess"}}, 401},
      {"no such thing", "GET", "/api/v1/../../etc/passwd", "", {}, 404},
      {"wrong method", "DELETE", "/api/v1/state", "", {}, 405},
  };
  for (const Hostile& h : hostile) {
    const HttpResponse response =
        testing::HttpRequest("127.0.0.1", portNumber, h.method, h.path, h.body, h.headers);
    EXPECT_EQ(response.status, h.status) << h.what << ": " << response.body;
    EXPECT_FALSE(Body(response).value("error", "").empty()) << h.what << ": " << response.body;
  }
  // A WebSocket client with a foreign Origin must fail its handshake too.
  WebSocketClient foreign(portNumber, "/api/v1/ws", "http://evil.example");
  EXPECT_FALSE(foreign.connected());

  const Json state = Body(Get(portNumber, "/api/v1/state"));
  EXPECT_EQ(state["master"], 255);
  EXPECT_EQ(state["blackout"], false);
  EXPECT_EQ(state["program"], "");
  OnOwner([&] { EXPECT_EQ(console->files().programPath(), std::filesystem::path()); });
}

// Eighty quick posts from one client must meet both 429 and 200. The accepted level 10 must reach
// the state, and a change made afterwards on the owner thread must be published as well.
TEST_F(RemoteApiTest, AFloodingClientIsSlowedDownAndTheConsoleStaysResponsive) {
  const std::uint16_t portNumber = Serve();
  int tooMany = 0, done = 0;
  for (int i = 0; i < 80; ++i) {
    const int status = Post(portNumber, "/api/v1/master", R"({"level":10})").status;
    tooMany += status == 429 ? 1 : 0;
    done += status == 200 ? 1 : 0;
  }
  EXPECT_GT(tooMany, 0);
  EXPECT_GT(done, 0);
  ASSERT_TRUE(StateBecomes([](const RemoteState& state) { return state.master == 10; }));
  OnOwner([&] { console->pump().SetMasterFromFader(0); });
  EXPECT_TRUE(StateBecomes([](const RemoteState& state) { return state.master == 255; }))
      << "the console's own thread went on working";
}

// From another host: a network namespace for the console and one for the phone, joined by a veth
// pair.
TEST_F(RemoteApiTest, OtherHostsNeedTheKeyAndOnlyWhenTheNetworkIsAllowed) {
  // Namespace A holds the console and B the client; the test needs the rights to create them and
  // reports that when it cannot.
  testing::NetNamespaces spaces(63);
  ASSERT_TRUE(spaces.error().empty()) << testing::NeedsRootMessage(spaces.error());
  const std::string consoleAddress = "10.77.63.1";
  const std::string key = "00112233445566778899aabbccddeeff";
  // Runs once with the network closed and once with it open, on a new server each time.
  for (const bool allowNetwork : {false, true}) {
    server = std::make_unique<RemoteHttpServer>(*remote);
    testing::NetNamespaces::RunIn(spaces.nameA(), [&] {
      // Started inside namespace A so it listens there; a failing ASSERT inside the lambda returns
      // only from the lambda.
      ASSERT_TRUE(server->Start(RemoteHttpOptions{0, allowNetwork, key, false}).ok());
    });
    const std::uint16_t portNumber = server->port();
    std::vector<HttpResponse> replies;
    // Four requests: no key, a wrong key, the page, and the state with the right key.
    testing::NetNamespaces::RunIn(spaces.nameB(), [&] {
      replies.push_back(
          testing::HttpRequest(consoleAddress, portNumber, "POST", "/api/v1/blackout", R"({"on":true})"));
      replies.push_back(testing::HttpRequest(consoleAddress, portNumber, "POST", "/api/v1/blackout",
                                             R"({"on":true})",
                                             {{"X-Tavir-Key", "ffffffffffffffffffffffffffffffff"}}));
      replies.push_back(testing::HttpRequest(consoleAddress, portNumber, "GET", "/"));
      replies.push_back(testing::HttpRequest(consoleAddress, portNumber, "GET", "/api/v1/state", "",
                                             {{"X-Tavir-Key", key}}));
    });
    // With the network closed the server answers only on loopback, so from B no request gets any
    // reply and each status stays 0.
    if (!allowNetwork) {
      for (const HttpResponse& reply : replies)
        EXPECT_EQ(reply.status, 0) << "loopback only: no answer at all";
      EXPECT_FALSE(remote->State().blackout);
    } else {
      // Only the page and the keyed read pass; both blackout posts are refused.
      EXPECT_EQ(replies[0].status, 401);
      EXPECT_EQ(replies[1].status, 401);
      EXPECT_EQ(replies[2].status, 200) << "the page holds no secret";
      EXPECT_EQ(replies[3].status, 200);
      EXPECT_FALSE(remote->State().blackout) << "refused requests changed the console";
    }
    // Stopped in its namespace, where the server's stop can reach it.
    testing::NetNamespaces::RunIn(spaces.nameA(), [&] { server.reset(); });
  }
}

}  // namespace
}  // namespace tavir
