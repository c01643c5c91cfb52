#include <gtest/gtest.h>

#include "console/core/console.h"
#include "tests/console/core/support/console_host_fixture.h"
#include "tests/console/core/support/fixture_rig.h"

namespace tavir {
namespace {

using ConsoleFixtures = testing::ConsoleHostFixture;

TEST_F(ConsoleFixtures, TheFirstStatusTickReopensTheLastVenueBeforeTheProgram) {
  std::filesystem::create_directories(LibraryFolder(folder.path()));
  ASSERT_TRUE(SaveFixtureLibrary(LibraryFilePath(folder.path(), "Spot"), testing::TestModel(6, "S")).ok());
  {
    Console console(host);
    console.Start();
    console.patch().SetAddCount(2);
    ASSERT_EQ(console.patch().AddFixtures("Spot"), 2);
    port.QueueSaveFile(folder / "TR-Chases" / "stage");
    console.venues().SaveVenueCommand();
  }
  Console console(host);
  console.Start();
  EXPECT_EQ(console.patch().patchedCount(), 0);
  console.statusPoll().Tick(false);
  EXPECT_EQ(console.patch().patchedCount(), 2);
  EXPECT_EQ(console.show().channels.channelLabels[0][6], "S1");
  console.venues().NewVenueCommand();
  console.statusPoll().Tick(false);
  EXPECT_EQ(console.patch().patchedCount(), 0) << "only the first tick reopens";
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(ConsoleFixtures, FaderMovesAndFlashesFollowIntoSelectedFixtures) {
  std::filesystem::create_directories(LibraryFolder(folder.path()));
  ASSERT_TRUE(SaveFixtureLibrary(LibraryFilePath(folder.path(), "Spot"), testing::TestModel(8, "S")).ok());
  Console console(host);
  console.Start();
  console.patch().SetStartAddress(17);
  console.patch().SetAddCount(2);
  ASSERT_EQ(console.patch().AddFixtures("Spot"), 2);
  ASSERT_EQ(console.selection().count(), 2u) << "adding rebuilds the selection";
  console.selection().SelectAll();
  auto& out = console.show().outputUniverses()[0];
  console.faders().MoveFader(20, ScrollCode::ThumbTrack, 155);
  EXPECT_EQ(out[20], 100);
  EXPECT_EQ(out[28], 100);
  console.faders().FlashDown(4);  // channel index 4 belongs to no fixture
  EXPECT_EQ(out[4], 255);
  console.faders().FlashUp();
  EXPECT_EQ(out[16], 0);
  console.faders().FlashDown(24);  // the second fixture's first channel
  EXPECT_EQ(out[24], 255);
  EXPECT_EQ(out[16], 255);
  console.faders().FlashUp();
  EXPECT_EQ(out[24], 0);
  EXPECT_EQ(out[16], 0);
  EXPECT_EQ(out[20], 100);
  console.patch().Reset();
  EXPECT_EQ(console.selection().entry(0).selected, 0) << "a patch reset empties the selection";
}

}  // namespace
}  // namespace tavir
