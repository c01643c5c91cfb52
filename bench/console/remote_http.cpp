// Remote control under load, on the real clock against the simulated box through the real driver:
//  1. how long an HTTP request takes to become the new level at the box;
//  2. the step timing and CPU of a playing console, alone and then with 50 WebSocket clients and a
//     client that floods requests on loopback (bounded in count and time).
// Run by hand; it prints its figures and asserts nothing.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/null_operator.h"
#include "bench/support/simulated_box.h"
#include "console/core/console.h"
#include "console/core/console_remote.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "console/core/playback/periodic_clock.h"
#include "console/core/remote/remote_http_server.h"
#include "console/core/show/program_codec.h"
#include "tests/support/http_client.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kLatencyRequests = 300;
constexpr int kWebSocketClients = 50;
constexpr int kFloodRequests = 20000;
constexpr auto kPhase = 10s;
constexpr std::uint16_t kFadeHundredths = 30;
constexpr std::uint16_t kHoldHundredths = 20;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Percentiles(const char* what, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  std::printf("  %s: mean %.2f ms, median %.2f, 99th percentile %.2f, worst %.2f (%zu)\n", what,
              sum / static_cast<double>(values.size()), values[values.size() / 2],
              values[values.size() * 99 / 100], values.back(), values.size());
}

// The owner's thread of the console, as the window's: drains when woken, publishes every 100 ms.
class Owner {
 public:
  void Run(tavir::ConsoleRemote& remote) {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, 100ms, [this] { return woken_ || stop_; });
      woken_ = false;
      lock.unlock();
      remote.Drain();
      lock.lock();
    }
  }
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stop_ = false;
};

// Step periods (ms) of the playing engine over `phase`, sampled every millisecond.
std::vector<double> StepPeriods(tavir::Console& console, std::chrono::seconds phase) {
  std::vector<double> periods;
  auto last = console.engine().curIndex();
  auto since = Clock::now();
  const auto end = since + phase;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(1ms);
    if (const auto index = console.engine().curIndex(); index != last) {
      const auto now = Clock::now();
      periods.push_back(std::chrono::duration<double, std::milli>(now - since).count());
      since = now;
      last = index;
    }
  }
  if (!periods.empty()) periods.erase(periods.begin());  // the first began before the phase
  return periods;
}

}  // namespace

int main() {
  const auto [folder, boxServer] = tavir::bench::StartSimulatedBox();
  if (!boxServer) return 1;

  tavir::VxUsbDmxDevice device;
  tavir::bench::NullOperator port;
  tavir::OperatorRouter router(port);
  tavir::PeriodicClock timer;
  tavir::WakeablePacer pacer;
  tavir::Console console({folder, device, router, timer, pacer, 1});
  console.Start();
  const auto deadline = Clock::now() + 10s;
  while (!console.status().knownModel.load() && Clock::now() < deadline) {
    console.statusPoll().Tick(false);
    std::this_thread::sleep_for(100ms);
  }
  if (!console.status().knownModel.load()) {
    std::fprintf(stderr, "the box was not recognised\n");
    return 1;
  }
  // 50 two-universe scenes, levels stepping so the box sees every scene.
  std::vector<tavir::SceneStep> steps(50);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i] = tavir::SceneStep{};
    steps[i].fadeTime = kFadeHundredths;
    steps[i].holdTime = kHoldHundredths;
    for (auto& universe : steps[i].levels) universe.fill(static_cast<std::uint8_t>(i * 5));
  }
  const auto bytes = tavir::EncodeProgram(steps, 2);
  std::ofstream(folder / "TR-Chases" / "bench.shw", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  Owner owner;
  tavir::ConsoleRemote remote(console, router, [&] { owner.Wake(); });
  std::thread ownerThread([&] { owner.Run(remote); });
  tavir::RemoteHttpServer server(remote);
  if (!server.Start({0, false, "", true}).ok()) return 1;
  const std::uint16_t httpPort = server.port();
  tavir::sim::SimBox& box = boxServer->box();

  // 1. request -> level at the box
  const auto waitForLevel = [&](std::uint8_t level, Clock::time_point since) {
    while (box.ReceivedLevel(0) != level && Clock::now() - since < 2s) std::this_thread::sleep_for(200us);
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  };
  tavir::testing::Post(httpPort, "/api/v1/channel", R"({"universe":1,"channel":1,"level":1})");
  waitForLevel(1, Clock::now());
  std::vector<double> latencies, replies;
  for (int i = 0; i < kLatencyRequests; ++i) {
    const int level = i % 2 == 0 ? 200 : 50;
    const auto start = Clock::now();
    tavir::testing::Post(httpPort, "/api/v1/channel",
                         R"({"universe":1,"channel":1,"level":)" + std::to_string(level) + "}");
    replies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    latencies.push_back(waitForLevel(static_cast<std::uint8_t>(level), start));
    // Under the flood limit (30 a second), and at random points of the box's pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(35 + i % 10));
  }
  std::printf("HTTP request -> level at the simulated box, %d requests:\n", kLatencyRequests);
  Percentiles("request sent -> reply", replies);
  Percentiles("request sent -> level at the box", latencies);

  // 2. a playing console, alone and under load
  tavir::testing::Post(httpPort, "/api/v1/open-program", R"({"name":"bench.shw"})");
  tavir::testing::Post(httpPort, "/api/v1/play");
  std::this_thread::sleep_for(1s);
  auto cpu = CpuSeconds();
  std::printf("playing (fade %d ms + hold %d ms a step), %lld s a phase:\n", kFadeHundredths * 10,
              kHoldHundredths * 10, static_cast<long long>(kPhase.count()));
  Percentiles("alone: step period", StepPeriods(console, kPhase));
  std::printf("  alone: CPU %.1f %% of one core\n",
              100 * (CpuSeconds() - cpu) / static_cast<double>(kPhase.count()));

  std::vector<std::unique_ptr<tavir::testing::WebSocketClient>> clients;
  for (int i = 0; i < kWebSocketClients; ++i) {
    clients.push_back(std::make_unique<tavir::testing::WebSocketClient>(httpPort, "/api/v1/ws"));
    // All from one address here, which the flood limit counts as one client: connect at its pace.
    std::this_thread::sleep_for(40ms);
  }
  std::atomic<bool> flooding{true};
  std::atomic<int> ok{0}, slowed{0}, other{0};
  std::thread flood([&] {
    const auto end = Clock::now() + kPhase;
    for (int i = 0; i < kFloodRequests && flooding.load() && Clock::now() < end; ++i) {
      const int status = i % 2 == 0
                             ? tavir::testing::Get(httpPort, "/api/v1/state").status
                             : tavir::testing::Post(httpPort, "/api/v1/master", R"({"level":255})").status;
      (status == 200 ? ok : status == 429 ? slowed : other)++;
    }
  });
  cpu = CpuSeconds();
  Percentiles("loaded: step period", StepPeriods(console, kPhase));
  const double loadedCpu = 100 * (CpuSeconds() - cpu) / static_cast<double>(kPhase.count());
  flooding = false;
  flood.join();
  std::size_t pushed = 0, connected = 0;
  for (const auto& client : clients) {
    pushed += client->messages().size();
    connected += client->connected() ? 1 : 0;
  }
  std::printf("  loaded: CPU %.1f %% of one core (the clients and the flood run in this process too)\n",
              loadedCpu);
  std::printf("  %zu WebSocket clients got %zu pushes; the flood: %d answered, %d slowed (429), %d other\n",
              connected, pushed, ok.load(), slowed.load(), other.load());

  clients.clear();
  server.Stop();
  remote.Close();
  owner.Stop();
  ownerThread.join();
  console.Shutdown();
  boxServer->Stop();
  std::filesystem::remove_all(folder);
  return 0;
}
