// Reports per second and the library's CPU time: streaming two universes to tavir-boxsim, idle
// streaming (nothing changed for a while), and with no box at all. The box runs as its own process,
// so this process's CPU time is the library's (the benchmark thread only sleeps and copies).
//
// Run: build/bench/driver_link_bench   (uses build/bin/tavir-boxsim)

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/vxusbdmx.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
constexpr auto kWindow = 3s;

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long long MonotonicMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

long long ReportsBetween(const std::filesystem::path& dump, long long from, long long to) {
  std::ifstream in(dump);
  std::string line;
  long long n = 0;
  while (std::getline(in, line)) {
    const long long t = std::atoll(line.c_str());
    if (t >= from && t < to) ++n;
  }
  return n;
}

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavir-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class BoxProcess {
 public:
  BoxProcess(const std::filesystem::path& dir, const std::filesystem::path& dump, int intervalUs = 1000) {
    std::vector<std::string> args{TAVIR_BOXSIM_PATH, "--socket-dir", dir.string(), "--name", "bench",
                                  "--dump-reports", dump.string(), "--report-interval-us", std::to_string(intervalUs)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 500 && !std::filesystem::exists(dir / "bench.sock"); ++i) std::this_thread::sleep_for(10ms);
  }
  ~BoxProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

struct Figures {
  double reportsPerSecond;
  double cpuPercent;
};

// Measures over kWindow while `work` runs every 25 ms (a console's output pump).
template <typename Work>
Figures Measure(const std::filesystem::path& dump, Work work) {
  const long long from = MonotonicMicros();
  const double cpu0 = CpuSeconds();
  const auto end = std::chrono::steady_clock::now() + kWindow;
  for (int frame = 0; std::chrono::steady_clock::now() < end; ++frame) {
    work(frame);
    std::this_thread::sleep_for(25ms);
  }
  const long long to = MonotonicMicros();
  const double cpu = CpuSeconds() - cpu0;
  const double seconds = static_cast<double>(to - from) / 1e6;
  const double reports = dump.empty() ? 0.0 : static_cast<double>(ReportsBetween(dump, from, to));
  return {reports / seconds, 100.0 * cpu / seconds};
}

void Report(benchmark::State& state, const Figures& f) {
  state.counters["reports_per_s"] = f.reportsPerSecond;
  state.counters["cpu_percent"] = f.cpuPercent;
}

// range(0): how often the box takes a report, in microseconds (1000 is a USB full-speed endpoint;
// 0 shows the library's own limit).
void BM_StreamingTwoUniverses(benchmark::State& state) {
  for (auto _ : state) {
    Folder dir;
    const auto dump = dir.path() / "dump.txt";
    BoxProcess box(dir.path(), dump, static_cast<int>(state.range(0)));
    ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
    OpenDevice();
    HardCommand(nullptr, 1, 60);
    std::this_thread::sleep_for(1s);  // past the start-up output-mode command
    std::array<std::uint8_t, 512> u{};
    const auto f = Measure(dump, [&](int frame) {
      u.fill(static_cast<std::uint8_t>(frame));
      SetDmxUx(0, u.data());
      SetDmxUx(1, u.data());
    });
    CloseDevice();
    Report(state, f);
  }
}

void BM_StreamingIdle(benchmark::State& state) {
  for (auto _ : state) {
    Folder dir;
    const auto dump = dir.path() / "dump.txt";
    BoxProcess box(dir.path(), dump);
    ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
    OpenDevice();
    HardCommand(nullptr, 1, 60);
    std::this_thread::sleep_for(1s);
    const auto f = Measure(dump, [](int) {});
    CloseDevice();
    Report(state, f);
  }
}

void BM_NoBoxSimulatedFolder(benchmark::State& state) {
  for (auto _ : state) {
    Folder dir;
    ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
    OpenDevice();
    std::array<std::uint8_t, 512> u{};
    const auto f = Measure({}, [&](int frame) {
      u.fill(static_cast<std::uint8_t>(frame));
      SetDmxUx(0, u.data());
    });
    CloseDevice();
    Report(state, f);
  }
}

void BM_NoBoxHidraw(benchmark::State& state) {
  for (auto _ : state) {
    ::unsetenv("VXUSBDMX_SIM_DIR");
    OpenDevice();
    std::array<std::uint8_t, 512> u{};
    const auto f = Measure({}, [&](int frame) {
      u.fill(static_cast<std::uint8_t>(frame));
      SetDmxUx(0, u.data());
    });
    CloseDevice();
    Report(state, f);
  }
}

BENCHMARK(BM_StreamingTwoUniverses)->Arg(1000)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamingIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_NoBoxSimulatedFolder)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_NoBoxHidraw)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
