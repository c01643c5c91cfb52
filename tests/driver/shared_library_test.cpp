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
#include "tests/support/box_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

using tavir::testing::DumpView;
using tavir::testing::ReadDump;
using tavir::testing::WaitFor;

// A tavir-boxsim process, ended with SIGTERM (and SIGKILL if it does not go).
class BoxProcess : public tavir::testing::BoxProcess {
 public:
  // Passes the boxsim executable path from the TAVIR_BOXSIM_PATH macro to the support base class,
  // so each test gives only the command-line arguments.
  explicit BoxProcess(std::vector<std::string> args) : tavir::testing::BoxProcess(TAVIR_BOXSIM_PATH, std::move(args)) {}
};

TEST(SharedLibrary, StreamsIntoTavirBoxsimAndReadsItsInput) {
  tavir::testing::TempDir dir;
  const auto dump = dir / "reports.txt";
  // The box writes each report it receives to the dump file and starts with the ramp input
  // pattern, which the input checks further down rely on.
  BoxProcess box({"--socket-dir", dir.path().string(), "--name", "box1", "--dump-reports", dump.string(),
                  "--input-pattern", "ramp"});
  ASSERT_TRUE(box.running());
  // The library is opened only after the box's socket exists in the directory that
  // VXUSBDMX_SIM_DIR names; opening earlier would find no box.
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);

  ASSERT_EQ(OpenDevice(), 1);
  ASSERT_EQ(GetUsbStatus(), 1);
  std::array<std::uint8_t, 1024> buffer{};
  // Command 30 must answer with 12 bytes, and the model string lands in buffer bytes 1 to 12, so
  // byte 0 is left out of the comparison.
  ASSERT_EQ(HardCommand(buffer.data(), 0, 30), 12);
  EXPECT_EQ(std::string(buffer.begin() + 1, buffer.begin() + 13), "HALDOR-1024T");
  HardCommand(nullptr, 1, 60);

  std::array<std::uint8_t, 512> u0{}, u1{};
  // Values wrap modulo 256: channel 100 gets 500 - 256 = 244 in universe 0 and 901 - 768 = 133 in
  // universe 1, so the two universes differ almost everywhere.
  for (std::size_t i = 0; i < 512; ++i) {
    u0[i] = static_cast<std::uint8_t>(i * 5);
    u1[i] = static_cast<std::uint8_t>(i * 9 + 1);
  }
  ASSERT_EQ(SetDmxUx(0, u0.data()), 0);
  ASSERT_EQ(SetDmxUx(1, u1.data()), 0);
  DumpView view;
  // The dump holds universe 0 at bytes 0 to 511 and universe 1 at 512 to 1023; view lives outside
  // the lambda so the failure message can report how many report lines were read.
  EXPECT_TRUE(WaitFor([&] {
    view = ReadDump(dump);
    return std::equal(u0.begin(), u0.end(), view.universes.begin()) &&
           std::equal(u1.begin(), u1.end(), view.universes.begin() + 512);
  })) << "the box's dump shows both universes after " << view.lines << " reports";
  EXPECT_TRUE(view.wellFormed);

  ASSERT_EQ(HardCommand(nullptr, 0, 5), 1);
  // Input arrives from the box asynchronously, so this polls until command 24 reports 512 before
  // the two 512-byte reads.
  ASSERT_TRUE(WaitFor([] { return HardCommand(nullptr, 0, 24) == 512; }));
  std::array<std::uint8_t, 512> in0{}, in1{};
  EXPECT_EQ(HardCommand(in0.data(), 0, 23), 512);
  EXPECT_EQ(HardCommand(in1.data(), 0, 41), 512);
  // Channel 300 must read 300 & 0xFF = 44 in the first universe and 255 - 44 = 211 in the second.
  for (std::size_t i = 0; i < 512; ++i) {
    ASSERT_EQ(in0[i], i & 0xFF);
    ASSERT_EQ(in1[i], 255 - (i & 0xFF));
  }
  EXPECT_EQ(HardCommand(nullptr, 0, 4), 1);

  EXPECT_EQ(box.Stop(), 0);
  // Stopping with SIGTERM lets the box remove its socket, unlike the kill in the next test.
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

  // Kill ends the box without cleanup, so its socket file stays behind and the library's writes to
  // it fail.
  box.Kill();
  ASSERT_TRUE(std::filesystem::exists(dir / "box1.sock")) << "a killed box leaves its socket";
  EXPECT_TRUE(WaitFor([] { return GetUsbStatus() == 0; })) << "the failed writes count as an unplug";

  // The new process binds the same name in the same directory, and the already-open library
  // reconnects without another OpenDevice.
  BoxProcess again(args);
  ASSERT_TRUE(again.running());
  EXPECT_TRUE(WaitFor([] { return GetUsbStatus() == 1; })) << "the same box back at its place reconnects";
  CloseDevice();
  ::unsetenv("VXUSBDMX_SIM_DIR");
}

TEST(SharedLibrary, ExportsTheTwelveFunctionsAndNothingElse) {
  // A null name gives a handle to the program itself, so dlsym searches the global symbols of the
  // program and the library it links.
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
