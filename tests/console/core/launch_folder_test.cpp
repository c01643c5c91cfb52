// Where a console run works, and the file it was started with.

#include "console/core/launch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "console/core/base/setting_keys.h"
#include "console/core/fixtures/venue_file.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

void Touch(const std::filesystem::path& path, const std::string& text = "x") {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(LaunchFolder, TheAskedFolderThenAFolderWithSettingsThenTheUsersOwn) {
  TempDir dir;
  const auto withSettings = dir / "show";
  const auto empty = dir / "empty";
  const auto user = dir / "user";
  Touch(withSettings / kSettingsFileName);
  std::filesystem::create_directories(empty);
  EXPECT_EQ(ChooseWorkingFolder(dir / "asked", withSettings, user), dir / "asked");
  EXPECT_EQ(ChooseWorkingFolder(std::nullopt, withSettings, user), withSettings);
  EXPECT_EQ(ChooseWorkingFolder(std::nullopt, empty, user), user) << "a start from the desktop menu";
}

TEST(LaunchFolder, UserFolderFollowsXdgDataHomeElseHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string data = savedData ? savedData : "";
  const std::string home = savedHome ? savedHome : "";
  ::setenv("XDG_DATA_HOME", "/data/here", 1);
  ::setenv("HOME", "/home/operator", 1);
  EXPECT_EQ(UserDataFolder(), std::filesystem::path("/data/here/tavir"));
  ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(UserDataFolder(), std::filesystem::path("/home/operator/.local/share/tavir"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(UserDataFolder(), std::nullopt);
  if (savedData) ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

TEST(LaunchFolder, FirstUseBringsTheDemoProgramAndLaterUsesChangeNothing) {
  TempDir dir;
  const auto demo = dir / "share" / "demo.shw";
  Touch(demo, "demo bytes");
  const auto folder = dir / "user" / "tavir";
  ASSERT_TRUE(PrepareUserFolder(folder, demo).ok());
  const auto copied = folder / kChasesFolder / "demo.shw";
  ASSERT_TRUE(std::filesystem::exists(copied));
  ProfileFile settings(folder / kSettingsFileName);
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), copied.string());

  // The operator moved on to another program: a later start keeps it.
  ASSERT_TRUE(settings.WriteString(kSetupSection, kProgramPathKey, "/elsewhere/show.shw").ok());
  std::filesystem::remove(copied);
  ASSERT_TRUE(PrepareUserFolder(folder, demo).ok());
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), "/elsewhere/show.shw");
  EXPECT_FALSE(std::filesystem::exists(copied));
}

TEST(LaunchFolder, WithoutADemoProgramTheFolderIsStillMade) {
  TempDir dir;
  ASSERT_TRUE(PrepareUserFolder(dir / "u", std::nullopt).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "u" / kChasesFolder));
  EXPECT_FALSE(std::filesystem::exists(dir / "u" / kSettingsFileName));
}

TEST(LaunchFolder, AProgramOrVenueOnTheCommandLineIsTheOneOpenedAtStart) {
  TempDir dir;
  ProfileFile settings(dir / kSettingsFileName);
  Touch(dir / "a.shw");
  Touch(dir / "B.SHW");
  Touch(dir / "hall.ltr");
  Touch(dir / "notes.txt");
  ASSERT_TRUE(RememberLaunchFile(settings, dir / "a.shw").ok());
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), (dir / "a.shw").string());
  ASSERT_TRUE(RememberLaunchFile(settings, dir / "B.SHW").ok());
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), (dir / "B.SHW").string());
  ASSERT_TRUE(RememberLaunchFile(settings, dir / "hall.ltr").ok());
  EXPECT_EQ(settings.ReadString(kSetupSection, kVenuePathKey, ""), (dir / "hall.ltr").string());
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), (dir / "B.SHW").string());

  for (const auto& refused : {dir / "notes.txt", dir / "missing.shw", dir.path()}) {
    const Status status = RememberLaunchFile(settings, refused);
    EXPECT_FALSE(status.ok()) << refused;
  }
  EXPECT_EQ(settings.ReadString(kSetupSection, kProgramPathKey, ""), (dir / "B.SHW").string());
}

}  // namespace
}  // namespace tavir
