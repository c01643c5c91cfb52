#include "console/core/visualiser/visualiser_bridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "console/core/base/setting_keys.h"
#include "tests/console/core/support/engine_rig.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::EngineRig;
using testing::TempDir;

// The stub's own record of the calls it received, read through the same loaded library.
class StubLog {
 public:
  explicit StubLog(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
    if (handle_) {
      log_ = reinterpret_cast<int (*)(char*, int)>(dlsym(handle_, "StubMevLog"));
      reset_ = reinterpret_cast<void (*)(int)>(dlsym(handle_, "StubMevReset"));
    }
  }
  ~StubLog() {
    if (handle_) dlclose(handle_);
  }
  void Reset(int startResult) { reset_(startResult); }
  std::vector<std::string> Calls() const {
    std::string text(1 << 16, '\0');
    text.resize(static_cast<std::size_t>(log_(text.data(), static_cast<int>(text.size()))));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  void* handle_;
  int (*log_)(char*, int) = nullptr;
  void (*reset_)(int) = nullptr;
};

struct BridgeRig : EngineRig {
  TempDir dir;
  ProfileFile settings{dir / "Setting.ini"};
  StubLog stub{STUB_MEVP_PATH};
  VisualiserBridge bridge{port, settings, STUB_MEVP_PATH};
  VisualiserFeed feed{bridge, *show, modes, pump, 2};
  BridgeRig() {
    stub.Reset(1);
    bridge.SetEvents(&events);
  }
};

constexpr const char* kCopyConsole = "请把本控台程序复制到3D模拟软件的安装文件夹中再运行！";

TEST(VisualiserBridge, AMissingOrIncompleteLibraryAsksForTheConsoleToBeCopied) {
  for (const char* library : {"libMEVP-does-not-exist.so", STUB_MEVP_INCOMPLETE_PATH}) {
    EngineRig rig;
    TempDir dir;
    ProfileFile settings(dir / "Setting.ini");
    VisualiserBridge bridge(rig.port, settings, library);
    bridge.ToggleFeed();
    EXPECT_FALSE(bridge.loaded()) << library;
    EXPECT_FALSE(bridge.feedOn());
    ASSERT_EQ(rig.port.Messages().size(), 1u) << library;
    const std::string message = rig.port.Messages()[0];
    EXPECT_TRUE(message.starts_with(kCopyConsole)) << message;
    EXPECT_NE(message.find(std::string(library) + ": "), std::string::npos)
        << "says where it looked: " << message;
    EXPECT_TRUE(rig.port.LastMessage().caption.empty());
    bridge.ToggleFeed();  // the next press tries again
    EXPECT_EQ(rig.port.Messages().size(), 2u);
  }
}

TEST(VisualiserBridge, LooksBesideTheProgramThenInTheWorkingFolderThenOnTheLibraryPath) {
  TempDir folder;
  const auto candidates = VisualiserLibraryCandidates(folder.path());
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(std::filesystem::path(candidates[0]),
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libMEVP.so");
  EXPECT_EQ(std::filesystem::path(candidates[1]), std::filesystem::absolute(folder.path()) / "libMEVP.so");
  EXPECT_EQ(candidates[2], "libMEVP.so");
}

TEST(VisualiserBridge, TakesTheFirstPlaceThatHoldsACompleteLibrary) {
  EngineRig rig;
  TempDir dir;
  ProfileFile settings(dir / "Setting.ini");
  StubLog stub{STUB_MEVP_PATH};
  stub.Reset(1);
  VisualiserBridge bridge(
      rig.port, settings,
      std::vector<std::string>{(dir / "libMEVP.so").string(), STUB_MEVP_INCOMPLETE_PATH, STUB_MEVP_PATH});
  bridge.ToggleFeed();
  EXPECT_TRUE(bridge.loaded());
  EXPECT_TRUE(bridge.feedOn());
  EXPECT_TRUE(rig.port.Messages().empty());
  bridge.Shutdown();
}

TEST(VisualiserBridge, FeedStartsWithTheDeviceNameAndTheAccessSettingAndStopsWithCommandZero) {
  BridgeRig rig;
  rig.bridge.ToggleFeed();
  EXPECT_TRUE(rig.bridge.feedOn());
  EXPECT_TRUE(rig.events.feedOn.load());
  rig.bridge.ToggleFeed();
  EXPECT_FALSE(rig.bridge.feedOn());
  ASSERT_TRUE(rig.settings.WriteString(kSetupSection, kVisualiserAccessKey, "XY1234").ok());
  rig.bridge.ToggleFeed();
  EXPECT_EQ(rig.stub.Calls(),
            (std::vector<std::string>{"start USB-DMX512 MEVP3D", "command 0 0", "start USB-DMX512 XY1234"}));
  EXPECT_TRUE(rig.port.Events().empty());
}

TEST(VisualiserBridge, ARefusedStartLeavesTheFeedOffWithAMessage) {
  BridgeRig rig;
  rig.stub.Reset(0);
  rig.bridge.ToggleFeed();
  EXPECT_FALSE(rig.bridge.feedOn());
  ASSERT_EQ(rig.port.Messages().size(), 1u);
  EXPECT_NE(rig.port.Messages()[0].find("3D功能仅供测试使用"), std::string::npos);
}

TEST(VisualiserBridge, FeedPassesTheRightUniversesForTheInstance) {
  BridgeRig rig;
  rig.show->outputUniverses()[0].fill(10);
  rig.show->outputUniverses()[1].fill(20);
  rig.show->inputUniverses()[0].fill(30);
  rig.show->inputUniverses()[1].fill(40);
  EXPECT_EQ(rig.feed.FeedOnce(), 100u) << "feed off: look again in 100 ms";
  EXPECT_TRUE(rig.stub.Calls().empty());
  rig.bridge.ToggleFeed();
  rig.stub.Reset(1);

  rig.show->universeCount = 1;
  EXPECT_EQ(rig.feed.FeedOnce(), 30u);
  rig.show->universeCount = 2;
  rig.pump.SetMasterEnabled(true);
  rig.pump.SetMasterFromFader(255);  // master 0: the visualiser sees levels without it
  rig.feed.FeedOnce();
  rig.pump.ToggleBlackout();
  rig.feed.FeedOnce();
  rig.pump.ToggleBlackout();
  rig.modes.inputMode = true;
  rig.feed.FeedOnce();
  EXPECT_EQ(rig.stub.Calls(),
            (std::vector<std::string>{"write 1 10 10", "write 1 10 10", "write 2 20 20", "write 1 0 0",
                                      "write 2 0 0", "write 1 30 30", "write 2 40 40"}));
}

TEST(VisualiserBridge, ShutdownStopsARunningFeedOnce) {
  BridgeRig rig;
  rig.bridge.Shutdown();
  EXPECT_TRUE(rig.stub.Calls().empty());
  rig.bridge.ToggleFeed();
  rig.bridge.Shutdown();
  rig.bridge.Shutdown();
  EXPECT_EQ(rig.stub.Calls(), (std::vector<std::string>{"start USB-DMX512 MEVP3D", "command 0 0"}));
}

TEST(VisualiserBridge, FeederThreadFeedsUntilStopped) {
  BridgeRig rig;
  rig.bridge.ToggleFeed();
  rig.feed.Start();
  for (int i = 0; i < 500 && rig.stub.Calls().size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  rig.feed.Stop();
  rig.bridge.Shutdown();
  const auto calls = rig.stub.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1], "write 1 0 0");
  EXPECT_EQ(calls.back(), "command 0 0");
}

}  // namespace
}  // namespace tavir
