// A program that links only libVxUSBDMX.so drives a separate tavir-boxsim process: both universes
// out, DMX input back in.

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/vxusbdmx.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

// A tavir-boxsim process, ended with SIGTERM (and SIGKILL if it does not go).
class BoxProcess {
 public:
  explicit BoxProcess(std::vector<std::string> args) {
    args.insert(args.begin(), TAVIR_BOXSIM_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~BoxProcess() { Stop(); }
  bool running() const { return pid_ > 0; }
  // Ends the process the hard way: it removes nothing, its socket file stays behind.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

std::uint8_t Hex(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); }

struct DumpView {
  std::size_t lines = 0;
  bool wellFormed = true;
  std::array<std::uint8_t, 1024> universes{};
};

// Reads the box's report dump and reassembles the two universes from the DMX slices in it.
DumpView ReadDump(const std::filesystem::path& path) {
  DumpView view;
  std::ifstream in(path);
  std::string line;
  long long lastTime = -1;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos || line.size() - space - 1 != 130) {
      view.wellFormed = false;
      continue;
    }
    const long long time = std::stoll(line.substr(0, space));
    if (time < lastTime) view.wellFormed = false;
    lastTime = time;
    std::array<std::uint8_t, 65> r{};
    for (std::size_t i = 0; i < 65; ++i) r[i] = static_cast<std::uint8_t>(Hex(line[space + 1 + 2 * i]) << 4 | Hex(line[space + 2 + 2 * i]));
    ++view.lines;
    const auto command = r[1] ^ r[2] ^ r[3];
    if (command != 0xD0 && command != 0x51) continue;
    const int mask = r[2] | r[3] << 8;
    auto unswap = [](std::uint8_t b) { return ((b >> 4) | (b << 4)) & 0xFF; };
    const int offset = ((unswap(r[4]) | unswap(r[5]) << 8) ^ mask) & 0xFFFF;
    const int count = (r[6] ^ r[2]) | ((r[7] ^ r[3]) << 8);
    if (offset + count > 512 || count > 54) {
      view.wellFormed = false;
      continue;
    }
    std::copy_n(r.begin() + 11, count, view.universes.begin() + (command == 0x51 ? 512 : 0) + offset);
  }
  return view;
}

TEST(SharedLibrary, StreamsIntoTavirBoxsimAndReadsItsInput) {
  tavir::testing::TempDir dir;
  const auto dump = dir / "reports.txt";
  BoxProcess box({"--socket-dir", dir.path().string(), "--name", "box1", "--dump-reports", dump.string(),
                  "--input-pattern", "ramp"});
  ASSERT_TRUE(box.running());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);

  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(GetUsbStatus(), 1);
  std::array<std::uint8_t, 1024> buffer{};
  ASSERT_EQ(HardCommand(buffer.data(), 0, 30), 12);
  EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 13), "HALDOR-1024T");
  HardCommand(nullptr, 1, 60);

  std::array<std::uint8_t, 512> u0{}, u1{};
  for (std::size_t i = 0; i < 512; ++i) {
    u0[i] = static_cast<std::uint8_t>(i * 5);
    u1[i] = static_cast<std::uint8_t>(i * 9 + 1);
  }
  ASSERT_EQ(SetDmxUx(0, u0.data()), 0);
  ASSERT_EQ(SetDmxUx(1, u1.data()), 0);
  DumpView view;
  EXPECT_TRUE(WaitFor([&] {
    view = ReadDump(dump);
    return std::equal(u0.begin(), u0.end(), view.universes.begin()) &&
           std::equal(u1.begin(), u1.end(), view.universes.begin() + 512);
  })) << "the box's dump shows both universes after " << view.lines << " reports";
  EXPECT_TRUE(view.wellFormed);

  ASSERT_EQ(HardCommand(nullptr, 0, 5), 1);
  ASSERT_TRUE(WaitFor([] { return HardCommand(nullptr, 0, 24) == 512; }));
  std::array<std::uint8_t, 512> in0{}, in1{};
  EXPECT_EQ(HardCommand(in0.data(), 0, 23), 512);
  EXPECT_EQ(HardCommand(in1.data(), 0, 41), 512);
  for (std::size_t i = 0; i < 512; ++i) {
    ASSERT_EQ(in0[i], i & 0xFF);
    ASSERT_EQ(in1[i], 255 - (i & 0xFF));
  }
  EXPECT_EQ(HardCommand(nullptr, 0, 4), 1);

  EXPECT_EQ(box.Stop(), 0);
  EXPECT_TRUE(WaitFor([] { return GetUsbStatus() == 0; })) << "the program's exit unplugs the box";
  EXPECT_FALSE(std::filesystem::exists(dir / "box1.sock"));
  CloseDevice();
  ::unsetenv("VXUSBDMX_SIM_DIR");
}

TEST(SharedLibrary, ABoxProcessThatDiesCountsAsUnpluggedAndComesBackWhenRestarted) {
  tavir::testing::TempDir dir;
  const std::vector<std::string> args{"--socket-dir", dir.path().string(), "--name", "box1"};
  BoxProcess box(args);
  ASSERT_TRUE(box.running());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(GetUsbStatus(), 1);

  box.Kill();
  ASSERT_TRUE(std::filesystem::exists(dir / "box1.sock")) << "a killed box leaves its socket";
  EXPECT_TRUE(WaitFor([] { return GetUsbStatus() == 0; })) << "the failed writes count as an unplug";

  BoxProcess again(args);
  ASSERT_TRUE(again.running());
  EXPECT_TRUE(WaitFor([] { return GetUsbStatus() == 1; })) << "the same box back at its place reconnects";
  CloseDevice();
  ::unsetenv("VXUSBDMX_SIM_DIR");
}

TEST(SharedLibrary, ExportsTheTwelveFunctionsAndNothingElse) {
  void* self = ::dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  for (const char* name : {"OpenDevice", "CloseDevice", "SetChData", "SetDmxBlock", "SetDmxUx", "GetDmxBlock",
                           "GetDmxUx", "SetDmxAll", "SetDmxUxAll", "GetUsbStatus", "DisplayDllVerAbout",
                           "HardCommand"}) {
    EXPECT_NE(::dlsym(self, name), nullptr) << name;
  }
  // The library's own C++ code stays inside it.
  EXPECT_EQ(::dlsym(self, "_ZN5tavir8vxusbdmx4LinkEv"), nullptr);
  EXPECT_EQ(::dlsym(self, "_ZN5tavir4wire14ParseBoxReportESt4spanIKhLm18446744073709551615EE"), nullptr);
  ::dlclose(self);
}

}  // namespace
