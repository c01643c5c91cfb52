// Under a private Xvfb: the recorder window of a Dualink loaded by the C host, F11 and F12 typed into
// it with xdotool, and the recording read back through DrdReader.

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/drd/drd_reader.h"
#include "tests/compat/foreign_host_process.h"
#include "tests/compat/xvfb_display.h"
#include "tests/support/box_process.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "^TAVIR V3\\.0\\(K8062\\+Sunlite2006\\)=1024$";
constexpr const char* kMessageTitle = "^Record DMX File$";

std::vector<std::filesystem::path> Recordings(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".drd") files.push_back(entry.path());
  }
  return files;
}

bool Key(const std::string& keys) { return std::system(("xdotool " + keys + " >/dev/null 2>&1").c_str()) == 0; }

// Lets the recorder write some frames; the checks below hold for any number of them above zero.
void LetFramesPass() { std::this_thread::sleep_for(400ms); }

struct HostCase {
  const char* mode;  // the foreign host's interfaces
  int universes;
  const char* magic;
};

class RecorderWindow : public ::testing::TestWithParam<HostCase> {};

TEST_P(RecorderWindow, F11AndF12RecordWhatTheHostSends) {
  const HostCase& c = GetParam();
  // For a sanitized build: the host inherits it.
  ::setenv("LSAN_OPTIONS", "suppressions=" TAVIR_LSAN_SUPPRESSIONS, 1);
  XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.name().c_str(), 1);
  TempDir dir;
  BoxProcess box(TAVIR_BOXSIM_PATH, {"--socket-dir", dir.path().string(), "--name", "box1"});
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
  const auto work = dir / "work";
  std::filesystem::create_directory(work);

  ForeignHost host(work, 512, c.mode);
  ASSERT_EQ(host.Reply(), "ok");
  std::vector<std::string> windows;
  ASSERT_TRUE(WaitFor([&] { return !(windows = WindowsNamed(kTitle)).empty(); }, 10s)) << "no recorder window";
  const std::string window = windows.front();
  EXPECT_EQ(RunText("xdotool getwindowgeometry " + window + " | tail -1"), "  Geometry: 360x150\n");
  ASSERT_EQ(host.Send("levels 3"), "ok");
  if (c.universes == 2) {
    ASSERT_EQ(host.Send("block 4"), "ok");
  }

  // The pointer over the window but the focus elsewhere: F11 is not the recorder's.
  ASSERT_TRUE(Key("mousemove 100 60 key F11"));
  LetFramesPass();
  EXPECT_TRUE(Recordings(work).empty()) << "F11 without the focus started a recording";

  ASSERT_TRUE(Key("windowfocus --sync " + window));
  ASSERT_TRUE(Key("key F11"));
  ASSERT_TRUE(WaitFor([&] { return WindowsNamed(kMessageTitle).size() == 1; }, 10s)) << "no start message";
  ASSERT_EQ(Recordings(work).size(), 1u);
  LetFramesPass();
  ASSERT_TRUE(Key("windowfocus --sync " + window + " key F11"));  // pause
  ASSERT_TRUE(WaitFor([&] { return WindowsNamed(kMessageTitle).size() == 2; }, 10s)) << "no pause message";
  ASSERT_EQ(host.Send("levels 9"), "ok");
  ASSERT_TRUE(Key("windowfocus --sync " + window + " key F11"));  // resume
  ASSERT_TRUE(WaitFor([&] { return WindowsNamed(kMessageTitle).size() == 3; }, 10s)) << "no resume message";
  LetFramesPass();
  ASSERT_TRUE(Key("windowfocus --sync " + window + " key F12"));
  ASSERT_TRUE(WaitFor([&] { return WindowsNamed(kMessageTitle).size() == 4; }, 10s)) << "no stop message";

  ASSERT_EQ(host.Send("about"), "ok");
  EXPECT_TRUE(WaitFor([&] { return WindowsNamed("^www\\.tavir-lighting\\.example for 1024$").size() == 1; }, 10s))
      << "the about text shows in a window of its own";

  const auto file = Recordings(work).front();
  DrdReader reader;
  ASSERT_EQ(reader.Open(file), DrdOpenResult::kOk);
  EXPECT_EQ(reader.UniverseCount(), c.universes);
  EXPECT_EQ(reader.FramePeriodMs(), 25);
  const auto bytes = ReadBytes(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), c.magic);
  ASSERT_GE(reader.FrameCount(), 2u);
  std::array<DrdUniverse, 2> levels{};
  bool universe1AsSent = true;
  std::vector<int> pattern;  // 3 or 9 per frame, as the host set them
  while (reader.ReadNextFrame(levels) == DrdReadResult::kOk) {
    int seen = 0;
    for (int n : {3, 9}) {
      bool all = true;
      for (int ch = 1; ch <= 512; ++ch) all = all && levels[0][ch - 1] == static_cast<std::uint8_t>(ch * n);
      if (all) seen = n;
    }
    pattern.push_back(seen);
    for (int ch = 1; c.universes == 2 && ch <= 512; ++ch) {
      universe1AsSent = universe1AsSent && levels[1][ch - 1] == static_cast<std::uint8_t>(ch + 4);
    }
  }
  EXPECT_TRUE(universe1AsSent) << "universe 1 holds the DASHARD block in every frame";
  ASSERT_EQ(pattern.size(), reader.FrameCount());
  EXPECT_EQ(pattern.front(), 3);
  EXPECT_EQ(pattern.back(), 9);
  EXPECT_TRUE(std::is_sorted(pattern.begin(), pattern.end())) << "the pause separates the two levels";
  EXPECT_EQ(std::count(pattern.begin(), pattern.end(), 0), 0) << "every frame is one of the two";

  EXPECT_EQ(host.Finish(), 0);
  EXPECT_TRUE(WaitFor([&] { return WindowsNamed(kTitle).empty(); }, 10s)) << "the window goes with the library";
  ::unsetenv("VXUSBDMX_SIM_DIR");
  ::unsetenv("DISPLAY");
}

TEST(RecorderWindowLife, StopDeviceClosesTheWindowWhileTheLibraryStaysLoaded) {
  ::setenv("LSAN_OPTIONS", "suppressions=" TAVIR_LSAN_SUPPRESSIONS, 1);
  XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ::setenv("DISPLAY", display.name().c_str(), 1);
  TempDir dir;
  BoxProcess box(TAVIR_BOXSIM_PATH, {"--socket-dir", dir.path().string(), "--name", "box1"});
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }));
  ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
  const auto work = dir / "work";
  std::filesystem::create_directory(work);

  ForeignHost host(work, 512, "k8062");
  ASSERT_EQ(host.Reply(), "ok");
  ASSERT_TRUE(WaitFor([&] { return !WindowsNamed(kTitle).empty(); }, 10s)) << "no recorder window";
  ASSERT_EQ(host.Send("stopdevice"), "ok");
  EXPECT_TRUE(WaitFor([&] { return WindowsNamed(kTitle).empty(); }, 10s)) << "StopDevice destroys the window";
  EXPECT_EQ(host.Send("about"), "ok") << "the library is still loaded";
  EXPECT_EQ(host.Finish(), 0);
  ::unsetenv("VXUSBDMX_SIM_DIR");
  ::unsetenv("DISPLAY");
}

// A K8062-only host records one universe (variant '0'); with the DASHARD host sending, two.
INSTANTIATE_TEST_SUITE_P(Hosts, RecorderWindow,
                         ::testing::Values(HostCase{"k8062", 1, "TAVIR-REC 10"}, HostCase{"both", 2, "TAVIR-REC 11"}),
                         [](const auto& test) { return std::string(test.param.mode); });

}  // namespace
}  // namespace tavir::testing
