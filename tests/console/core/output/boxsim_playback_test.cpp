// The console's output path end to end: a program played by the engine on the real clock goes
// through the output pump and libVxUSBDMX.so into a separate tavir-boxsim process. Order and final
// levels are checked from the box's report dump, never timing.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "console/core/playback/console_worker.h"
#include "console/core/playback/periodic_clock.h"
#include "console/core/interface/status_poll.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace tavir {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

class BoxProcess {
 public:
  explicit BoxProcess(std::vector<std::string> args) {
    args.insert(args.begin(), TAVIR_BOXSIM_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~BoxProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 5000ms)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

std::uint8_t Hex(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); }

// What the box received, from its report dump: channel 1 of universe 0 in arrival order (changes
// only) and both universes as they stand at the end.
struct BoxView {
  std::vector<int> channel1;
  std::array<std::uint8_t, 1024> universes{};
};

BoxView ReadDump(const std::filesystem::path& path) {
  BoxView view;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    if (space == std::string::npos || line.size() - space - 1 != 130) continue;
    std::array<std::uint8_t, 65> r{};
    for (std::size_t i = 0; i < r.size(); ++i) {
      r[i] = static_cast<std::uint8_t>(Hex(line[space + 1 + 2 * i]) << 4 | Hex(line[space + 2 + 2 * i]));
    }
    // Slice reports: the command byte scrambled with the mask, a nibble-swapped scrambled offset,
    // a scrambled count, then the levels from byte 11.
    const int command = r[1] ^ r[2] ^ r[3];
    if (command != 0xD0 && command != 0x51) continue;
    const int mask = r[2] | r[3] << 8;
    auto unswap = [](std::uint8_t b) { return ((b >> 4) | (b << 4)) & 0xFF; };
    const int offset = ((unswap(r[4]) | unswap(r[5]) << 8) ^ mask) & 0xFFFF;
    const int count = (r[6] ^ r[2]) | ((r[7] ^ r[3]) << 8);
    if (offset + count > 512 || count > 54) continue;
    const int base = command == 0x51 ? 512 : 0;
    std::copy_n(r.begin() + 11, count, view.universes.begin() + base + offset);
    if (base == 0 && offset == 0 && count > 0 && (view.channel1.empty() || view.channel1.back() != r[11])) {
      view.channel1.push_back(r[11]);
    }
  }
  return view;
}

TEST(BoxsimPlayback, AProgramPlayedOnTheRealClockReachesTheBoxInOrder) {
  testing::TempDir dir;
  const auto dump = dir / "reports.txt";
  BoxProcess box({"--socket-dir", dir.path().string(), "--name", "box1", "--dump-reports", dump.string()});
  ASSERT_TRUE(box.running());
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }, 5000ms));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);

  auto show = std::make_unique<ShowData>();
  ConsoleModes modes;
  InterfaceStatus status;
  testing::ScriptedOperator port;
  ProgramEditor editor(*show, modes, port);
  VxUsbDmxDevice device;
  OutputPump pump(*show, modes, status, device);
  PeriodicClock timer;
  WakeablePacer pacer;
  FadeClock fade(timer, pacer);
  PlaybackEngine engine(*show, modes, status, editor, pump, fade, pacer, port);
  engine.SetLoopEnabled(false);
  StatusPoll poll(status, *show, device);
  ConsoleWorker worker(engine, *show, modes, device);

  ASSERT_EQ(device.OpenDevice(), 1);
  poll.Tick(false);
  ASSERT_TRUE(status.usbConnected.load());
  ASSERT_TRUE(status.knownModel.load()) << poll.statusText();
  ASSERT_EQ(show->universeCount.load(), 2) << "the simulated HALDOR-1024T drives two universes";

  // Channel 1 rises through 40, 80, 120 (a cut, an integer fade, a fractional fade); universe 1
  // and the last channel carry their own levels.
  std::vector<SceneStep> steps(3);
  for (int i = 0; i < 3; ++i) {
    steps[i] = SceneStep{};
    steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
    steps[i].holdTime = 20;
    steps[i].fadeTime = static_cast<std::uint16_t>(i == 0 ? 0 : (i == 1 ? 60 : 30));
    steps[i].levels[0][0] = static_cast<std::uint8_t>(40 * (i + 1));
    steps[i].levels[0][511] = static_cast<std::uint8_t>(7 * (i + 1));
    steps[i].levels[1].fill(static_cast<std::uint8_t>(250 - 10 * i));
  }
  editor.LoadProgram(steps);
  // The driver puts the box into output mode first and streams only after that.
  pump.SendOutput();
  ASSERT_TRUE(WaitFor([&] { return !ReadDump(dump).channel1.empty(); }, 5000ms));
  worker.Start();
  engine.Play();
  EXPECT_TRUE(WaitFor([&] { return engine.playState() == PlayState::Stopped; }, 20000ms));
  worker.Stop();

  BoxView view;
  EXPECT_TRUE(WaitFor(
      [&] {
        view = ReadDump(dump);
        return view.universes[0] == 120 && view.universes[511] == 21 && view.universes[512] == 230 &&
               view.universes[1023] == 230;
      },
      5000ms))
      << "final levels at the box: " << int{view.universes[0]} << " " << int{view.universes[511]} << " "
      << int{view.universes[512]};
  ASSERT_FALSE(view.channel1.empty());
  EXPECT_TRUE(std::is_sorted(view.channel1.begin(), view.channel1.end())) << "scenes arrive in order";
  EXPECT_NE(std::find(view.channel1.begin(), view.channel1.end(), 40), view.channel1.end());
  EXPECT_NE(std::find(view.channel1.begin(), view.channel1.end(), 80), view.channel1.end());
  EXPECT_EQ(view.channel1.back(), 120);
  device.CloseDevice();
}

}  // namespace
}  // namespace tavir
