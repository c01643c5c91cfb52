// The recorder and the player as parts of the console: the engine's Play defers to the player, a
// recording survives the console's shutdown, the menu entries see the box's model.

#include <gtest/gtest.h>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"
#include "console/core/console.h"
#include "tests/console/core/support/console_host_fixture.h"
#include "tests/console/core/support/manual_clock.h"

namespace tavir {
namespace {

class ConsoleRecordingTest : public testing::ConsoleHostFixture {
 protected:
  testing::ManualClock recPlayTimer;
  std::unique_ptr<Console> console;

  void SetUp() override {
    host.recPlayTimer = &recPlayTimer;
    console = std::make_unique<Console>(host);
    console->Start();
  }
  void TearDown() override { console.reset(); }

  std::filesystem::path WriteRecording(int frames) {
    const auto path = folder / "TR-Chases" / "take.drd";
    DrdWriter writer;
    EXPECT_TRUE(writer.Start(path, 25, 1, false).ok());
    DrdUniverse levels{};
    for (int n = 0; n < frames; ++n) {
      levels[0] = static_cast<std::uint8_t>(n);
      EXPECT_EQ(writer.WriteFrame(std::span<const DrdUniverse>(&levels, 1)), DrdWriteResult::kOk);
    }
    EXPECT_TRUE(writer.Finish().ok());
    return path;
  }
};

TEST_F(ConsoleRecordingTest, TheConsolesPlayWaitsForThePlayerToStop) {
  console->editor().LoadProgram(std::vector<SceneStep>(2));
  port.QueueOpenFile(WriteRecording(40));
  console->player().OpenButton();
  console->player().PlayButton();
  console->engine().Play();
  EXPECT_EQ(port.LastMessage().text, "请先停止 播放*.drd录制的程序！");
  EXPECT_TRUE(console->modes().IsStopped());
  console->player().PlayButton();  // paused still holds the output
  console->engine().Play();
  EXPECT_TRUE(console->modes().IsStopped());
  console->player().StopButton();
  console->engine().Play();
  EXPECT_TRUE(console->modes().IsPlaying());
  console->engine().Stop();
}

TEST_F(ConsoleRecordingTest, ShutdownCompletesARecordingInProgress) {
  console->recorder().StartButton();
  recPlayTimer.Advance(25 * 30);
  const auto path = console->recorder().filePath();
  console->Shutdown();
  DrdReader reader;
  ASSERT_EQ(reader.Open(path), DrdOpenResult::kOk);
  EXPECT_EQ(reader.FrameCount(), 30u);
}

TEST_F(ConsoleRecordingTest, TheMenuEntriesSeeTheBoxModel) {
  device.SetConnected(true);
  device.SetIdentity("Vx-USBDMX-mini", "SN000001", 0x0102);
  console->status().usbConnected = true;
  const RecordingMenuState state = console->RecordingMenuNow();
  EXPECT_EQ(state.boxModel, "Vx-USBDMX-mini");
  EXPECT_EQ(RecorderMenuRefusal(state, console->recPlayClock()).value_or(""),
            "这USB-DMX512盒子型号，不支持录播(*.drd)文件!");
}

}  // namespace
}  // namespace tavir
