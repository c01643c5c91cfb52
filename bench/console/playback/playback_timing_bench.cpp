// Fade and hold timing on the production clock against their nominal durations (255 ticks of the
// period for fades over 0.5 s, d ms for shorter ones, the timer period for holds), the tick jitter,
// and the CPU the engine and worker use while a program plays. Run by hand:
//   build/bench/playback_timing_bench
// Counters: err_mean_ms / err_worst_ms (duration - nominal), jitter_p99_ms (|tick interval -
// period|), late_p99_ms / late_max_ms (how long after its deadline, start + k periods, each tick
// ran), steal_ms (time the virtual machine's host kept its processors away while the benchmark
// ran, from /proc/stat), the same figures as clean_* over the runs without any steal time, and
// cpu_percent (process CPU time over wall time while playing). BM_PlatformTimerFloor is the
// machine's own limit, a bare real-time thread sleeping to absolute deadlines: on a shared virtual
// machine its late ticks bound what the clock can reach.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/null_operator.h"
#include "common/thread_priority.h"
#include "console/core/playback/console_worker.h"
#include "console/core/playback/deadline_pacer.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/playback/periodic_clock.h"
#include "console/core/playback/playback_engine.h"

namespace tavir {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The production clock with a time stamp taken as each tick runs.
class StampingTimer final : public TimerService {
 public:
  StampingTimer() { stamps_.reserve(20000); }
  bool Start(std::uint32_t periodMs, Tick tick) override {
    return clock_.Start(periodMs, [this, tick = std::move(tick)] {
      stamps_.push_back(Clock::now());
      return tick();
    });
  }
  void Kill() override { clock_.Kill(); }
  // Only read while no timer runs.
  std::vector<Clock::time_point>& stamps() { return stamps_; }

 private:
  std::vector<Clock::time_point> stamps_;
  PeriodicClock clock_;
};

// Steal time of all processors so far, in ms; 0 where the system does not report it.
double MachineStealMs() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  double fields[8] = {};
  if (!(stat >> cpu) || cpu != "cpu") return 0;
  for (double& f : fields) stat >> f;
  return fields[7] * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Percentile99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

struct Stats {
  std::vector<double> errors;
  std::vector<double> jitter;
  std::vector<double> lateness;

  void Add(double errorMs, const std::vector<Clock::time_point>& stamps, Clock::time_point start,
           double periodMs) {
    errors.push_back(errorMs);
    Clock::time_point previous = start;
    for (std::size_t k = 0; k < stamps.size(); ++k) {
      jitter.push_back(std::fabs(Ms(stamps[k] - previous) - periodMs));
      lateness.push_back(Ms(stamps[k] - start) - static_cast<double>(k + 1) * periodMs);
      previous = stamps[k];
    }
  }

  void Report(benchmark::State& state, const std::string& prefix) const {
    double sum = 0, worst = 0;
    for (double e : errors) {
      sum += e;
      if (std::fabs(e) > std::fabs(worst)) worst = e;
    }
    state.counters[prefix + "err_mean_ms"] = errors.empty() ? 0 : sum / static_cast<double>(errors.size());
    state.counters[prefix + "err_worst_ms"] = worst;
    state.counters[prefix + "jitter_p99_ms"] = Percentile99(jitter);
    state.counters[prefix + "late_p99_ms"] = Percentile99(lateness);
    state.counters[prefix + "late_max_ms"] =
        lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    state.counters[prefix + "runs"] = static_cast<double>(errors.size());
  }
};

// Every run, and apart the runs during which the host took no processor time from this machine
// (clean_*): those show the clock's own timing.
struct TimingRuns {
  Stats all;
  Stats clean;
  double stealMs = 0;

  void Add(double errorMs, const std::vector<Clock::time_point>& stamps, Clock::time_point start,
           double periodMs, double runStealMs) {
    all.Add(errorMs, stamps, start, periodMs);
    if (runStealMs == 0) clean.Add(errorMs, stamps, start, periodMs);
    stealMs += runStealMs;
  }

  void Report(benchmark::State& state) const {
    all.Report(state, "");
    clean.Report(state, "clean_");
    state.counters["steal_ms"] = stealMs;
  }
};

void BM_Fade(benchmark::State& state) {
  const auto fadeTime = static_cast<std::uint16_t>(state.range(0));
  StampingTimer timer;
  WakeablePacer pacer;
  FadeClock fade(timer, pacer);
  TimingRuns runs;
  for (auto _ : state) {
    timer.stamps().clear();
    const double steal0 = MachineStealMs();
    const Clock::time_point start = Clock::now();
    fade.StartFade(fadeTime, 0);
    while (fade.progress() < 255) pacer.Wait(5);
    const Clock::time_point end = timer.stamps().back();
    const double d = fadeTime * 10.0;
    const double nominal = fade.fractionalMode() ? d : 255.0 * fade.periodMs();
    runs.Add(Ms(end - start) - nominal, timer.stamps(), start, fade.periodMs(), MachineStealMs() - steal0);
    state.SetIterationTime(Ms(end - start) / 1000.0);
  }
  runs.Report(state);
  state.counters["nominal_ms"] = fade.fractionalMode() ? fadeTime * 10.0 : 255.0 * fade.periodMs();
}
BENCHMARK(BM_Fade)->Arg(30)->Arg(100)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fade)->Arg(400)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Hold(benchmark::State& state) {
  const auto holdTime = static_cast<std::uint16_t>(state.range(0));
  StampingTimer timer;
  WakeablePacer pacer;
  FadeClock fade(timer, pacer);
  TimingRuns runs;
  const double nominal = holdTime * 10.0 - 2;
  for (auto _ : state) {
    timer.stamps().clear();
    const double steal0 = MachineStealMs();
    const Clock::time_point start = Clock::now();
    fade.StartHold(holdTime);
    while (!fade.holdDone()) pacer.Wait(5);
    const Clock::time_point end = timer.stamps().back();
    runs.Add(Ms(end - start) - nominal, timer.stamps(), start, nominal, MachineStealMs() - steal0);
    state.SetIterationTime(Ms(end - start) / 1000.0);
  }
  runs.Report(state);
  state.counters["nominal_ms"] = nominal;
}
BENCHMARK(BM_Hold)->Arg(100)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The machine's own floor: a bare thread at the clock's priority sleeping to absolute 4 ms
// deadlines with clock_nanosleep, no engine at all. The clock cannot be more punctual than this.
void BM_PlatformTimerFloor(benchmark::State& state) {
  constexpr long kPeriodNs = 4'000'000;
  constexpr int kTicks = 2500;
  std::vector<double> lateness;
  lateness.reserve(kTicks);
  double stealMs = 0;
  for (auto _ : state) {
    const double steal0 = MachineStealMs();
    std::thread([&] {
      RaiseThreadPriority(1);
      timespec next{};
      ::clock_gettime(CLOCK_MONOTONIC, &next);
      for (int i = 0; i < kTicks; ++i) {
        next.tv_nsec += kPeriodNs;
        if (next.tv_nsec >= 1'000'000'000) {
          next.tv_nsec -= 1'000'000'000;
          ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        lateness.push_back(static_cast<double>(now.tv_sec - next.tv_sec) * 1e3 +
                           static_cast<double>(now.tv_nsec - next.tv_nsec) / 1e6);
      }
    }).join();
    stealMs += MachineStealMs() - steal0;
  }
  state.counters["late_p50_ms"] = [&] {
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }();
  state.counters["late_p99_ms"] = Percentile99(lateness);
  state.counters["late_max_ms"] = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
  state.counters["steal_ms"] = stealMs;
}
BENCHMARK(BM_PlatformTimerFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

// A device that takes the frames and does nothing else.
class NullDevice final : public DmxDevice {
 public:
  int OpenDevice() override { return 1; }
  void CloseDevice() override {}
  int SetDmxUx(std::uint8_t, const std::uint8_t*) override {
    ++frames;
    return 0;
  }
  int SetDmxUxAll(std::uint8_t, std::uint8_t) override { return 0; }
  std::uint8_t GetUsbStatus() override { return 1; }
  int HardCommand(std::uint8_t*, int, int) override { return 2; }
  std::atomic<int> frames{0};
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Voluntary context switches of the thread named tavir-worker, from /proc; 0 when it is not found.
long WorkerWakeUps() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "tavir-worker") continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return 0;
}

// CPU of the console core as the console runs it (the worker with the engine, its fade ticks on the
// worker's own thread, the pump) while a looping program of fades of range(0) and holds of range(1)
// hundredths plays on two full universes: every scene differs from the one before on every channel.
// wakes_per_s counts the worker's wake-ups (voluntary context switches).
void BM_PlayingCpu(benchmark::State& state) {
  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  status.knownModel = true;
  show->universeCount = 2;
  bench::NullOperator port;
  ProgramEditor editor(*show, modes, port);
  NullDevice device;
  OutputPump pump(*show, modes, status, device);
  DeadlinePacer clock;
  FadeClock fade(clock, clock);
  PlaybackEngine engine(*show, modes, status, editor, pump, fade, clock, port);
  std::vector<SceneStep> steps(4);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i] = SceneStep{};
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].fadeTime = static_cast<std::uint16_t>(state.range(0));
    steps[i].holdTime = static_cast<std::uint16_t>(state.range(1));
    for (auto& u : steps[i].levels) u.fill(static_cast<std::uint8_t>(i * 60 + 10));
  }
  editor.LoadProgram(steps);
  ConsoleWorker worker(engine, *show, modes, device);
  worker.Start();
  engine.Play();
  double cpu = 0, wall = 0;
  long switches = 0;
  for (auto _ : state) {
    const long switches0 = WorkerWakeUps();
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    cpu += ProcessCpuSeconds() - cpu0;
    switches += WorkerWakeUps() - switches0;
    wall += Ms(Clock::now() - t0) / 1000.0;
    state.SetIterationTime(Ms(Clock::now() - t0) / 1000.0);
  }
  worker.Stop();
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["frames_per_s"] = device.frames.load() / wall;
  state.counters["wakes_per_s"] = static_cast<double>(switches) / wall;
}
BENCHMARK(BM_PlayingCpu)->Args({30, 20})->Args({100, 100})->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavir

BENCHMARK_MAIN();
