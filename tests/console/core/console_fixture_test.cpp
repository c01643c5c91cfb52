#include <gtest/gtest.h>

#include "console/core/console.h"
#include "console/core/periodic_clock.h"
#include "tests/console/core/fake_dmx_device.h"
#include "tests/console/core/fixture_rig.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

TEST(ConsoleFixtures, TheFirstStatusTickReopensTheLastVenueBeforeTheProgram) {
  testing::TempDir folder;
  testing::FakeDmxDevice device;
  testing::ScriptedOperator port;
  PeriodicClock timer;
  WakeablePacer pacer;
  ConsoleHost host{folder.path(), device, port, timer, pacer, 1};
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

}  // namespace
}  // namespace tavir
