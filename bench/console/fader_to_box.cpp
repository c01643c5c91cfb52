// How long a fader move takes to reach the interface box: the console's fader bank, output pump and
// the real driver library against a simulated box on its socket, on the real clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "bench/support/null_operator.h"
#include "bench/support/simulated_box.h"
#include "console/core/console.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "console/core/playback/periodic_clock.h"

using Clock = std::chrono::steady_clock;

int main() {
  const auto [folder, server] = tavir::bench::StartSimulatedBox();
  if (!server) return 1;

  tavir::VxUsbDmxDevice device;
  tavir::bench::NullOperator port;
  tavir::PeriodicClock timer;
  tavir::WakeablePacer pacer;
  tavir::Console console({folder, device, port, timer, pacer, 1});
  console.Start();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!console.status().knownModel.load() && Clock::now() < deadline) {
    console.statusPoll().Tick(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!console.status().knownModel.load()) {
    std::fprintf(stderr, "the box was not recognised\n");
    return 1;
  }

  tavir::sim::SimBox& box = server->box();
  const auto waitForLevel = [&](std::uint8_t level, Clock::time_point since) {
    while (box.ReceivedLevel(0) != level && Clock::now() - since < std::chrono::seconds(2)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  };
  // Output mode is switched on when the box is recognised, and the box needs its pause after the
  // switch: one move first, until streaming is steady.
  console.faders().MoveFader(0, tavir::ScrollCode::ThumbTrack, 255 - 1);
  waitForLevel(1, Clock::now());

  // Moves land at random points of the box's pass over the universes (a fixed gap would lock onto
  // the pass and measure one phase of it only).
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gapMicros(5'000, 45'000);
  std::vector<double> latencies;
  const auto takenBefore = box.State().reportsTaken;
  const auto measureStart = Clock::now();
  for (int i = 0; i < 300; ++i) {
    const std::uint8_t level = i % 2 == 0 ? 200 : 50;
    const auto start = Clock::now();
    console.faders().MoveFader(0, tavir::ScrollCode::ThumbTrack, 255 - level);
    latencies.push_back(waitForLevel(level, start));
    std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random)));
  }
  const double reportsPerSecond = static_cast<double>(box.State().reportsTaken - takenBefore) /
                                  std::chrono::duration<double>(Clock::now() - measureStart).count();
  console.Shutdown();
  server->Stop();
  std::filesystem::remove_all(folder);

  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  std::printf("fader move -> level at the simulated box, %zu moves:\n", latencies.size());
  std::printf("  mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
              sum / static_cast<double>(latencies.size()), latencies[latencies.size() / 2],
              latencies[latencies.size() * 99 / 100], latencies.back());
  std::printf("  the box took %.0f reports/s (a pass over both universes is 20 reports)\n", reportsPerSecond);
  return 0;
}
