// Sidecar's six functions on a fresh state each: blocks, pairing, the pending count, the buffers.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "compat/pairing.h"
#include "compat/shared_levels.h"
#include "compat/sidecar/sidecar_state.h"

namespace tavir::compat {
namespace {

using Block = std::array<std::uint8_t, 512>;

Block Ramp(std::uint8_t start) {
  Block block;
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(start + i);
  return block;
}

void Pair(SidecarState& sidecar) { sidecar.Setmm(static_cast<int>(kPairingValue)); }

TEST(Sidecar, UnpairedItSharesNothing) {
  SidecarState sidecar;
  Block target{}, dst{};
  dst.fill(7);
  alignas(2) std::uint16_t idle = 99;
  EXPECT_EQ(sidecar.GetStatus(), 0);
  EXPECT_EQ(sidecar.GetBufp(), nullptr);
  EXPECT_EQ(sidecar.GetBufData(dst.data()), 0);
  EXPECT_EQ(dst[0], 7) << "nothing copied without pairing";
  EXPECT_EQ(sidecar.SetBufp(target.data(), &idle), 0);
  EXPECT_EQ(sidecar.Setmm(12345), 1);
  EXPECT_EQ(sidecar.SetBufp(target.data(), &idle), 0) << "a wrong pairing value";
}

struct CommandCase {
  int command;
  int param;
  bool takesBlock;
};

class SidecarCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SidecarCommand, OnlyCommandFourWithAtMost512TakesTheBlock) {
  const auto& c = GetParam();
  SidecarState sidecar;
  Pair(sidecar);
  const Block block = Ramp(3);
  EXPECT_EQ(sidecar.DasUsbCommand(c.command, c.param, block.data()), 1) << "always 1";
  EXPECT_EQ(sidecar.GetStatus(), c.takesBlock ? 1 : 0);
  EXPECT_EQ(sidecar.PendingCount(), c.takesBlock ? 1u : 0u);
  Block seen{};
  sidecar.GetBufData(seen.data());
  EXPECT_EQ(seen, c.takesBlock ? block : Block{});
}

INSTANTIATE_TEST_SUITE_P(Commands, SidecarCommand,
                         ::testing::Values(CommandCase{4, 512, true}, CommandCase{4, 0, true},
                                           CommandCase{4, 513, false}, CommandCase{4, 100000, false},
                                           CommandCase{1, 0, false}, CommandCase{5, 512, false},
                                           CommandCase{9, 0, false}, CommandCase{-4, 0, false}));

TEST(Sidecar, ABlockSentBeforePairingIsReadAfterItWithTheCountOneLower) {
  SidecarState sidecar;
  const Block first = Ramp(1), last = Ramp(50);
  sidecar.DasUsbCommand(4, 512, first.data());
  sidecar.DasUsbCommand(4, 512, Ramp(9).data());
  sidecar.DasUsbCommand(4, 512, last.data());
  Pair(sidecar);
  Block seen{};
  EXPECT_EQ(sidecar.GetBufData(seen.data()), 2);
  EXPECT_EQ(seen, last);
  EXPECT_EQ(sidecar.GetBufData(seen.data()), 1);
  EXPECT_EQ(sidecar.GetBufData(seen.data()), 0);
  EXPECT_EQ(sidecar.GetBufData(seen.data()), 0) << "already 0";
  EXPECT_EQ(sidecar.PendingCount(), 0u);
}

TEST(Sidecar, ThreeHundredBlocksHoldThePendingCountAt255) {
  SidecarState sidecar;
  const Block block = Ramp(0);
  for (int i = 0; i < 300; ++i) sidecar.DasUsbCommand(4, 512, block.data());
  EXPECT_EQ(sidecar.PendingCount(), 255u);
  Pair(sidecar);
  Block seen{};
  EXPECT_EQ(sidecar.GetBufData(seen.data()), 254);
}

TEST(Sidecar, AWrongPairingValueKeepsBlocksInItsOwnBuffer) {
  SidecarState sidecar;
  Block target{};
  alignas(2) std::uint16_t idle = 30;
  sidecar.Setmm(static_cast<int>(kPairingValue + 1));
  EXPECT_EQ(sidecar.SetBufp(target.data(), &idle), 0);
  const Block block = Ramp(77);
  sidecar.DasUsbCommand(4, 512, block.data());
  EXPECT_EQ(target, Block{});
  EXPECT_EQ(idle, 30);
  Pair(sidecar);
  Block seen{};
  sidecar.GetBufData(seen.data());
  EXPECT_EQ(seen, block);
}

TEST(Sidecar, PairedBlocksLandInTheTargetAndResetItsIdleCounter) {
  SidecarState sidecar;
  Pair(sidecar);
  Block target{};
  alignas(2) std::uint16_t idle = 30;
  EXPECT_EQ(sidecar.SetBufp(target.data(), &idle), 1);
  EXPECT_EQ(sidecar.GetBufp(), target.data());
  const Block block = Ramp(200);
  sidecar.DasUsbCommand(4, 512, block.data());
  EXPECT_EQ(target, block);
  EXPECT_EQ(idle, 0);
  Block own{};
  own.fill(1);
  sidecar.GetBufData(own.data());
  EXPECT_EQ(own, Block{}) << "the own buffer saw nothing once a target was set";
}

TEST(Sidecar, CommandNineClearsItsOwnBufferOnly) {
  SidecarState sidecar;
  const Block block = Ramp(5);
  sidecar.DasUsbCommand(4, 512, block.data());
  Pair(sidecar);
  Block target{};
  alignas(2) std::uint16_t idle = 0;
  sidecar.SetBufp(target.data(), &idle);
  sidecar.DasUsbCommand(4, 512, block.data());
  sidecar.DasUsbCommand(9, 0, nullptr);
  EXPECT_EQ(target, block);
  Block own{};
  own.fill(1);
  sidecar.GetBufData(own.data());
  EXPECT_EQ(own, Block{});
}

TEST(Sidecar, RefusesTargetsItCannotWriteSafely) {
  SidecarState sidecar;
  Pair(sidecar);
  Block target{};
  alignas(4) std::array<std::uint8_t, 4> counterBytes{};
  auto* misaligned = reinterpret_cast<std::uint16_t*>(counterBytes.data() + 1);
  alignas(2) std::uint16_t idle = 0;
  EXPECT_EQ(sidecar.SetBufp(nullptr, &idle), 0);
  EXPECT_EQ(sidecar.SetBufp(target.data(), nullptr), 0);
  EXPECT_EQ(sidecar.SetBufp(target.data(), misaligned), 0);
  EXPECT_NE(sidecar.GetBufp(), target.data());
  EXPECT_EQ(sidecar.DasUsbCommand(4, 512, nullptr), 1);
  EXPECT_EQ(sidecar.GetStatus(), 0) << "a missing block is no block";
}

// The host's thread writes blocks while another thread reads the target as Dualink's output thread
// does; run under ThreadSanitizer this shows the handover is race-free.
TEST(Sidecar, AReaderThreadSeesOnlyLevelsTheHostSent) {
  SidecarState sidecar;
  Pair(sidecar);
  alignas(64) Block target{};
  alignas(2) std::uint16_t idle = 30;
  ASSERT_EQ(sidecar.SetBufp(target.data(), &idle), 1);
  std::atomic<bool> done{false};
  std::atomic<int> foreign{0};
  std::thread reader([&] {
    Block copy;
    while (!done.load()) {
      CopyLevelsOut(copy, target);
      for (auto level : copy) {
        if (level != 0 && level != 0x11 && level != 0x22) foreign.fetch_add(1);
      }
      RaiseCounterBelow(idle, 30);
    }
  });
  Block a, b;
  a.fill(0x11);
  b.fill(0x22);
  for (int i = 0; i < 2000; ++i) sidecar.DasUsbCommand(4, 512, (i % 2 == 0 ? a : b).data());
  done.store(true);
  reader.join();
  EXPECT_EQ(foreign.load(), 0);
  EXPECT_EQ(LoadLevel(target[0]), 0x22);
}

}  // namespace
}  // namespace tavir::compat
