#include "console/core/playback/playback_settings.h"

#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "console/core/base/setting_keys.h"
#include "tests/console/core/support/engine_rig.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::EngineRig;
using testing::TempDir;

struct SettingsRig : EngineRig {
  TempDir dir;
  ProfileFile settings{dir / "Setting.ini"};
  ProgramFiles files{*show, editor, modes, port, settings, dir.path()};
  PlaybackSettings playback{engine, files, *show, settings, port};
  SettingsRig() { playback.SetEvents(&events); }

  // A scene file: the master byte, then universe 0 and universe 1.
  std::filesystem::path WriteSceneFile(std::uint8_t master, std::uint8_t level0, std::uint8_t level1) {
    std::vector<std::uint8_t> bytes(1 + 1024);
    bytes[0] = master;
    std::fill(bytes.begin() + 1, bytes.begin() + 513, level0);
    std::fill(bytes.begin() + 513, bytes.end(), level1);
    const auto path = dir / "pause.dmx";
    testing::WriteBytes(path, bytes);
    return path;
  }
};

TEST(PlaybackSettings, SwitchingThePauseSceneOnAsksForTheSceneAndStoresItsPath) {
  SettingsRig rig;
  const auto path = rig.WriteSceneFile(200, 12, 34);
  rig.port.QueueOpenFile(path);
  rig.playback.SetPauseSceneCommand(true);
  const auto requests = rig.port.FileRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].filter, "场景文件(*.dmx)|*.dmx||");
  EXPECT_EQ(requests[0].title, "打开场景");
  EXPECT_EQ(requests[0].startFolder, rig.dir.path() / "TR-Chases");
  EXPECT_EQ(rig.settings.ReadString("SETUP", "ENPAUSESCENE", ""), "TRUE");
  EXPECT_EQ(rig.settings.ReadString("SETUP", "SETSCENEPATH", ""), path.string());
  EXPECT_EQ(rig.events.pauseScenePath, path.string());
  EXPECT_TRUE(rig.engine.pauseSceneEnabled());
  EXPECT_EQ(rig.show->masterLevel.load(), 200) << "the scene's master byte becomes the master";

  // The loaded scene is what a pause shows.
  rig.Load({{100, 0, {10}}, {100, 0, {20}}});
  rig.clock.At(500, [&] { rig.engine.Pause(); });
  rig.engine.Play();
  rig.RunWorker(1000);
  EXPECT_EQ(rig.Output(0, 0), 12);
  EXPECT_EQ(rig.Output(1, 0), 34);

  rig.playback.SetPauseSceneCommand(false);
  EXPECT_EQ(rig.settings.ReadString("SETUP", "ENPAUSESCENE", ""), "FALSE");
  EXPECT_FALSE(rig.engine.pauseSceneEnabled());
}

TEST(PlaybackSettings, StartUpReadsTheOptionsAndLoadsAnExistingPauseScene) {
  struct Case {
    const char* setbar;
    bool follow;
    const char* enabled;
    bool pauseScene;
  };
  const Case cases[] = {{"FALSE", false, "TRUE", true}, {"false", true, "true", false}, {"", true, "", false}};
  for (const Case& c : cases) {
    SettingsRig rig;
    const auto path = rig.WriteSceneFile(255, 77, 0);
    if (*c.setbar) {
      ASSERT_TRUE(rig.settings.WriteString("SETUP", "SETBAR", c.setbar).ok());
    }
    if (*c.enabled) {
      ASSERT_TRUE(rig.settings.WriteString("SETUP", "ENPAUSESCENE", c.enabled).ok());
    }
    ASSERT_TRUE(rig.settings.WriteString("SETUP", "SETSCENEPATH", path.string()).ok());
    rig.playback.Load();
    EXPECT_EQ(rig.engine.fadersFollow(), c.follow) << c.setbar;
    EXPECT_EQ(rig.engine.pauseSceneEnabled(), c.pauseScene) << c.enabled;
    EXPECT_EQ(rig.events.pauseScenePath, path.string());
  }
  SettingsRig missing;
  ASSERT_TRUE(missing.settings.WriteString("SETUP", "SETSCENEPATH", (missing.dir / "gone.dmx").string()).ok());
  missing.playback.Load();
  EXPECT_EQ(missing.events.pauseScenePath, "") << "a missing file leaves the box empty";
}

TEST(PlaybackSettings, FadersFollowIsWrittenAsTrueOrFalse) {
  SettingsRig rig;
  rig.playback.SetFadersFollowCommand(false);
  EXPECT_EQ(rig.settings.ReadString("SETUP", "SETBAR", ""), "FALSE");
  EXPECT_FALSE(rig.engine.fadersFollow());
  rig.playback.SetFadersFollowCommand(true);
  EXPECT_EQ(rig.settings.ReadString("SETUP", "SETBAR", ""), "TRUE");
}

}  // namespace
}  // namespace tavir
