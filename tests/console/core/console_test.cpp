#include "console/core/console.h"

#include <gtest/gtest.h>

#include "console/core/playback/periodic_clock.h"
#include "console/core/base/setting_keys.h"
#include "tests/console/core/support/console_host_fixture.h"

namespace tavir {
namespace {

using testing::TempDir;

using ConsoleTest = testing::ConsoleHostFixture;

TEST(LoadMaxStep, KeepsValidValuesAndRepairsOthers) {
  struct Case {
    const char* stored;  // nullptr: no key
    int used;
    const char* afterwards;
  };
  const Case cases[] = {{nullptr, 1000, "1000"}, {"5000", 1000, "1000"}, {"999", 1000, "1000"},
                        {"abc", 1000, "1000"},   {"3000", 3000, "3000"}, {"1500", 1500, "1500"}};
  for (const Case& c : cases) {
    TempDir dir;
    ProfileFile settings(dir / "Setting.ini");
    if (c.stored) {
      ASSERT_TRUE(settings.WriteString("SETUP", "MAX_STEP", c.stored).ok());
    }
    EXPECT_EQ(LoadMaxStep(settings), c.used) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(settings.ReadString("SETUP", "MAX_STEP", ""), c.afterwards);
  }
}

TEST_F(ConsoleTest, StartsDarkWithItsFoldersAndShutsDownLeavingTheExitFiles) {
  {
    Console console(host);
    console.Start();
    EXPECT_TRUE(std::filesystem::is_directory(folder / "TR-Chases"));
    EXPECT_EQ(console.show().maxStep, 1000);
    EXPECT_EQ(console.show().masterLevel.load(), 255);
    EXPECT_EQ(device.opens, 1);
    console.show().outputUniverses()[0][0] = 42;
    console.show().masterLevel = 200;
    console.Shutdown();
    EXPECT_EQ(device.closes, 1);
    console.Shutdown();
    EXPECT_EQ(device.closes, 1) << "a second shutdown does nothing";
  }
  ProfileFile settings(folder / "Setting.ini");
  EXPECT_EQ(settings.ReadString("SETUP", "PATH", ""), folder.path().string());
  EXPECT_EQ(settings.ReadString("SETUP", "MAX_STEP", ""), "1000");
  const auto scene = testing::ReadBytes(folder / "TR-Chases" / "Scene_ChVal.dmx");
  ASSERT_GE(scene.size(), 513u);
  EXPECT_EQ(scene[0], 200);
  EXPECT_EQ(scene[1], 42);
}

TEST_F(ConsoleTest, TheFirstStatusTickReopensTheLastProgram) {
  std::filesystem::path saved;
  {
    Console console(host);
    console.Start();
    console.show().outputUniverses()[0][7] = 77;
    console.editor().InsertScene();
    port.QueueSaveUniverses(2);
    port.QueueSaveFile(folder / "TR-Chases" / "last");
    console.files().SaveProgramCommand();
    saved = console.files().programPath();
  }
  Console console(host);
  console.Start();
  EXPECT_EQ(console.editor().sceneCount(), 0);
  console.statusPoll().Tick(false);
  ASSERT_EQ(console.editor().sceneCount(), 1);
  EXPECT_EQ(console.show().editedList().steps[0].levels[0][7], 77);
  EXPECT_EQ(console.files().programPath(), saved);
  console.statusPoll().Tick(false);
  EXPECT_EQ(console.editor().sceneCount(), 1) << "only the first tick reopens";
}

}  // namespace
}  // namespace tavir
