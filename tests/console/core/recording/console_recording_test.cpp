// The recorder and the player as parts of the console: the engine's Play defers to the player, a
// recording survives the console's shutdown, the menu entries see the box's model.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"
#include "console/core/console.h"
#include "console/core/network/tavir_net_packets.h"
#include "tests/console/core/network/fake_net_transport.h"
#include "tests/console/core/recording/recording_files.h"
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

// The player and the network engine in one console: the universe count of the file the player
// opens is how many universes the engine streams to a TAVIR-Net box (never fewer than two).
class PlayerUniversesOnTheNetwork : public testing::ConsoleHostFixture {
 protected:
  testing::ManualClock recPlayTimer;
  testing::FakeNetTransport transport;

  // The universe of every TAVIR-Net DMX packet sent so far, in order.
  std::vector<int> SentUniverses() const {
    std::vector<int> universes;
    for (const auto& sent : transport.sender->SentPackets()) {
      if (const auto dmx = tavirnet::ParseDmx(sent.bytes)) universes.push_back(dmx->subUni & 0x0F);
    }
    return universes;
  }
  // Waits (within a generous bound, so that a hang fails) until the packets sent after the first
  // `from` hold a pass that ends with `last` and then starts again at universe 0.
  bool EventuallyAPassEndingWith(int last, std::size_t from) const {
    for (int i = 0; i < 1000; ++i) {
      const auto universes = SentUniverses();
      for (std::size_t k = from + 1; k < universes.size(); ++k)
        if (universes[k - 1] == last && universes[k] == 0 && (k < 2 || universes[k - 2] == last - 1))
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(PlayerUniversesOnTheNetwork, TheEngineSendsAsManyUniversesAsTheOpenedFileHolds) {
  const auto five = folder / "TR-Chases" / "five.drd";
  const auto one = folder / "TR-Chases" / "one.drd";
  std::filesystem::create_directories(five.parent_path());
  testing::WriteRecording(five, 10, 5);
  testing::WriteRecording(one, 10, 1);
  ConsoleHost netHost = host;
  netHost.recPlayTimer = &recPlayTimer;
  netHost.netTransport = &transport;
  Console console(netHost);
  console.Start();
  console.status().artNetConnected = true;  // a TAVIR-Net box answered
  console.netSettings().enabled = true;
  // The sockets exist once the engine says it opened them.
  for (int i = 0; i < 1000 && !console.netEngine().opened(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(console.netEngine().opened());

  ASSERT_TRUE(EventuallyAPassEndingWith(1, 0)) << "two universes before any file";
  const auto beforeFive = SentUniverses();
  EXPECT_EQ(std::count(beforeFive.begin(), beforeFive.end(), 2), 0);
  port.QueueOpenFile(five);
  console.player().OpenButton();
  ASSERT_EQ(console.player().universeCount(), 5);
  EXPECT_TRUE(EventuallyAPassEndingWith(4, beforeFive.size()))
      << "five universes with the five-universe file";

  const std::size_t beforeOne = SentUniverses().size();
  port.QueueOpenFile(one);
  console.player().OpenButton();
  ASSERT_EQ(console.player().universeCount(), 1);
  EXPECT_TRUE(EventuallyAPassEndingWith(1, beforeOne)) << "back to two, the fewest a box takes";
  console.Shutdown();
}

}  // namespace
}  // namespace tavir
