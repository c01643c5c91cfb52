#include "console/core/show/program_codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tavir {
namespace {

struct Block {
  std::uint16_t total;
  std::uint16_t run;
  std::uint8_t value;
  std::size_t literals;
};

// Splits an encoded universe back into its blocks, independently of DecodeUniverse.
std::vector<Block> BlocksOf(const std::vector<std::uint8_t>& bytes) {
  std::vector<Block> blocks;
  std::size_t pos = 0;
  while (pos + 5 <= bytes.size()) {
    Block b{static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8),
            static_cast<std::uint16_t>(bytes[pos + 2] | bytes[pos + 3] << 8), bytes[pos + 4], 0};
    b.literals = b.total - b.run;
    blocks.push_back(b);
    pos += 5 + b.literals;
  }
  EXPECT_EQ(pos, bytes.size()) << "blocks must end exactly at the end";
  return blocks;
}

std::vector<std::uint8_t> Encode(const UniverseBuffer& levels) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  EncodeUniverse(levels, out);
  return bytes;
}

TEST(EncodeUniverse, AllZeroIsOneBlock) {
  UniverseBuffer levels{};
  auto blocks = BlocksOf(Encode(levels));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].total, 512);
  EXPECT_EQ(blocks[0].run, 512);
  EXPECT_EQ(blocks[0].value, 0);
}

TEST(EncodeUniverse, NoTwoNeighboursEqualGivesFifteenFullChunksAndAShortOne) {
  UniverseBuffer levels{};
  for (std::size_t c = 0; c < 512; ++c) levels[c] = static_cast<std::uint8_t>(c % 256);
  auto blocks = BlocksOf(Encode(levels));
  ASSERT_EQ(blocks.size(), 16u);
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(blocks[i].total, 33);
    EXPECT_EQ(blocks[i].run, 1);
    EXPECT_EQ(blocks[i].value, static_cast<std::uint8_t>((33 * i) % 256));
  }
  EXPECT_EQ(blocks[15].total, 17);
  EXPECT_EQ(blocks[15].run, 1);
  EXPECT_EQ(blocks[15].value, 239);
}

TEST(EncodeUniverse, ALongRunThenThirtyTwoLiteralsEndsTheUniverse) {
  UniverseBuffer levels{};
  levels[480] = 9;
  auto bytes = Encode(levels);
  auto blocks = BlocksOf(bytes);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].total, 512);
  EXPECT_EQ(blocks[0].run, 480);
  EXPECT_EQ(bytes[5], 9);
  EXPECT_EQ(bytes.size(), 5u + 32u);
}

TEST(EncodeUniverse, ChunkEndingOneBeforeTheEndLeavesARunOfOne) {
  UniverseBuffer levels{};
  levels[479] = 1;  // run of 479 zeros, 32 literals 479..510, then a run of one at 511
  levels[511] = 7;
  auto blocks = BlocksOf(Encode(levels));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].total, 479 + 32);
  EXPECT_EQ(blocks[1].total, 1);
  EXPECT_EQ(blocks[1].run, 1);
  EXPECT_EQ(blocks[1].value, 7);
}

TEST(DecodeUniverse, RoundTripsRandomUniverses) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 500; ++trial) {
    UniverseBuffer levels{};
    // Mix runs and noise so every block shape appears.
    std::size_t c = 0;
    while (c < 512) {
      std::size_t len = 1 + rng() % 70;
      std::uint8_t v = static_cast<std::uint8_t>(rng());
      bool noisy = rng() % 2;
      for (std::size_t i = 0; i < len && c < 512; ++i, ++c)
        levels[c] = noisy ? static_cast<std::uint8_t>(rng() % 3) : v;
    }
    auto bytes = Encode(levels);
    ByteReader in(bytes);
    UniverseBuffer decoded{};
    ASSERT_TRUE(DecodeUniverse(in, decoded));
    EXPECT_EQ(decoded, levels);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST(DecodeUniverse, RefusesBlocksThatDoNotFit) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"head cut short", {0x00, 0x02, 0x00}},
      {"zero-length block would never end", {0, 0, 0, 0, 0}},
      {"run longer than its block", {0x10, 0x00, 0x20, 0x00, 1}},
      {"run past channel 512", {0x01, 0x02, 0x01, 0x02, 1}},
      {"second block past channel 512", {0x02, 0x00, 0x01, 0x00, 5, 9, 0xFF, 0x01, 0xFF, 0x01, 1}},
      {"literals missing", {0x00, 0x02, 0x00, 0x01, 1, 5, 6}},
      {"blocks stop short of 512", {0x00, 0x01, 0x00, 0x01, 1}},
  };
  for (const Case& c : cases) {
    ByteReader in(c.bytes);
    UniverseBuffer levels{};
    EXPECT_FALSE(DecodeUniverse(in, levels)) << c.name;
  }
}

TEST(DecodeUniverse, ARunThatEndsTheUniverseEndsItsBlockWhateverItsTotal) {
  // Other writers leave the total of the last block longer than its run; nothing follows the run.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t firstRun;  // channels at level 1 before the final run at level 2
  };
  const Case cases[] = {
      {"one block of 768 covering 512 by its run", {0x00, 0x03, 0x00, 0x02, 2}, 0},
      {"a last block of 600 whose run ends at 512", {10, 0, 10, 0, 1, 0x58, 0x02, 0xF6, 0x01, 2}, 10},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.bytes;
    bytes.push_back(0xEE);  // the next universe's data starts right after the run's head
    ByteReader in(bytes);
    UniverseBuffer levels{};
    ASSERT_TRUE(DecodeUniverse(in, levels)) << c.name;
    for (std::size_t k = 0; k < levels.size(); ++k)
      ASSERT_EQ(levels[k], k < c.firstRun ? 1 : 2) << c.name << " " << k;
    EXPECT_EQ(in.Remaining(), 1u) << c.name;
  }
}

class ProgramCodec : public ::testing::Test {
 protected:
  std::unique_ptr<SceneList> list = std::make_unique<SceneList>();
  std::unique_ptr<SceneList> read = std::make_unique<SceneList>();
};

TEST_F(ProgramCodec, WritesTheHeaderAndOffsetsAndReadsBack) {
  for (int i = 0; i < 3; ++i) {
    SceneStep& s = list->steps[i];
    s.holdTime = static_cast<std::uint16_t>(100 * (i + 1));
    s.fadeTime = static_cast<std::uint16_t>(50 + i);
    s.levels[0].fill(static_cast<std::uint8_t>(i));
    s.levels[1][7] = static_cast<std::uint8_t>(200 + i);
  }
  auto bytes = EncodeProgram(std::span<const SceneStep>(list->steps.data(), 3), 2);
  ASSERT_GT(bytes.size(), 17u + 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "TAVIR-10");
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 1024);
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 3);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 0);
  EXPECT_EQ(bytes[14], 1);
  EXPECT_EQ(bytes[15] | bytes[16] << 8, 3 + 1024 + 1);
  const std::uint32_t first = bytes[17] | bytes[18] << 8 | bytes[19] << 16 | bytes[20] << 24;
  EXPECT_EQ(first, 17u + 12u) << "records follow the offset table back to back";
  EXPECT_EQ(bytes[first + 2], 1) << "step number";
  EXPECT_EQ(bytes[first + 8] | bytes[first + 9] << 8, 1 + 100 + 50) << "step check";

  ProgramInfo info = ParseProgram(bytes, 1000, read->steps);
  ASSERT_EQ(info.status, ProgramReadStatus::Ok) << info.problem;
  EXPECT_EQ(info.stepCount, 3);
  EXPECT_EQ(info.universes(), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read->steps[i].stepNumber, i + 1);
    EXPECT_EQ(read->steps[i].holdTime, list->steps[i].holdTime);
    EXPECT_EQ(read->steps[i].fadeTime, list->steps[i].fadeTime);
    EXPECT_EQ(read->steps[i].levels, list->steps[i].levels);
  }
}

TEST_F(ProgramCodec, OneUniverseFilesClearUniverseOne) {
  list->steps[0].levels[0][0] = 10;
  list->steps[0].levels[1][0] = 99;  // not stored
  auto bytes = EncodeProgram(std::span<const SceneStep>(list->steps.data(), 1), 1);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 512);
  read->steps[0].levels[1].fill(5);  // stale content must not survive
  ProgramInfo info = ParseProgram(bytes, 1000, read->steps);
  ASSERT_EQ(info.status, ProgramReadStatus::Ok);
  EXPECT_EQ(info.universes(), 1);
  EXPECT_EQ(read->steps[0].levels[0][0], 10);
  EXPECT_EQ(read->steps[0].levels[1], UniverseBuffer{});
}

TEST_F(ProgramCodec, OldFormatTimesAreTenthsAndSaturate) {
  list->steps[0].holdTime = 10;
  list->steps[0].fadeTime = 5;
  list->steps[1].holdTime = 7000;  // 700 s does not fit in hundredths
  auto bytes = EncodeProgram(std::span<const SceneStep>(list->steps.data(), 2), 2);
  std::copy_n("DMX-SHOW", 8, bytes.begin());
  ProgramInfo info = ParseProgram(bytes, 1000, read->steps);
  ASSERT_EQ(info.status, ProgramReadStatus::Ok);
  EXPECT_EQ(info.format, ProgramFormat::Old);
  EXPECT_EQ(read->steps[0].holdTime, 100);
  EXPECT_EQ(read->steps[0].fadeTime, 50);
  EXPECT_EQ(read->steps[1].holdTime, 65535);
}

TEST_F(ProgramCodec, RefusesForeignTooLongAndDamagedFiles) {
  auto good = EncodeProgram(std::span<const SceneStep>(list->steps.data(), 2), 2);
  auto withOffset = [&](std::uint32_t offset) {
    auto b = good;
    for (int i = 0; i < 4; ++i) b[17 + 4 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ProgramReadStatus expected;
  };
  std::vector<std::uint8_t> foreign = good;
  foreign[0] = 'X';
  std::vector<std::uint8_t> manySteps = good;
  manySteps[10] = 0xE9;  // 1001 steps
  manySteps[11] = 0x03;
  std::vector<std::uint8_t> overflow = good;
  overflow[17 + 8 + 10] = 0x00;  // first block of step 1: total and run 0x0300 > 512
  overflow[17 + 8 + 11] = 0x03;
  overflow[17 + 8 + 12] = 0x00;
  overflow[17 + 8 + 13] = 0x03;
  const Case cases[] = {
      {"empty file", {}, ProgramReadStatus::NotAProgram},
      {"foreign magic", foreign, ProgramReadStatus::NotAProgram},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 12),
       ProgramReadStatus::Damaged},
      {"offset table cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 20),
       ProgramReadStatus::Damaged},
      {"more steps than allowed", manySteps, ProgramReadStatus::TooManySteps},
      {"offset past the end", withOffset(0xFFFFFFF0u), ProgramReadStatus::Damaged},
      {"offset into the last bytes", withOffset(static_cast<std::uint32_t>(good.size() - 3)),
       ProgramReadStatus::Damaged},
      {"step truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1), ProgramReadStatus::Damaged},
      {"block overflows the universe", overflow, ProgramReadStatus::Damaged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseProgram(c.bytes, 1000, read->steps).status, c.expected) << c.name;
  }
}

TEST_F(ProgramCodec, RoundTripsRandomProgramsOfEitherUniverseCount) {
  std::mt19937 rng(777);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t count = rng() % 60;
    const int universes = 1 + static_cast<int>(rng() % 2);
    for (std::size_t i = 0; i < count; ++i) {
      SceneStep& s = list->steps[i];
      s.holdTime = static_cast<std::uint16_t>(rng());
      s.fadeTime = static_cast<std::uint16_t>(rng());
      for (auto& u : s.levels)
        for (auto& l : u) l = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 0);
      if (universes == 1) s.levels[1].fill(0);
    }
    auto bytes = EncodeProgram(std::span<const SceneStep>(list->steps.data(), count), universes);
    ProgramInfo info = ParseProgram(bytes, 3000, read->steps);
    ASSERT_EQ(info.status, ProgramReadStatus::Ok);
    ASSERT_EQ(info.stepCount, count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(read->steps[i].holdTime, list->steps[i].holdTime);
      EXPECT_EQ(read->steps[i].fadeTime, list->steps[i].fadeTime);
      ASSERT_EQ(read->steps[i].levels, list->steps[i].levels) << "trial " << trial << " step " << i;
    }
  }
}

TEST(SceneCodec, WritesOneOrTwoUniversesAndAppliesShortFiles) {
  UniverseBuffer u0{};
  UniverseBuffer u1{};
  u0[0] = 1;
  u1[511] = 2;
  auto two = EncodeScene(u0, u1, 200, 2);
  ASSERT_EQ(two.size(), 1025u);
  EXPECT_EQ(two[0], 200);
  EXPECT_EQ(two[1], 1);
  EXPECT_EQ(two[1024], 2);
  auto one = EncodeScene(u0, u1, 100, 1);
  ASSERT_EQ(one.size(), 513u);

  std::array<std::uint8_t, 1024> levels{};
  levels.fill(9);
  std::uint8_t master = 0;
  EXPECT_EQ(ApplyScene(one, levels, master), 512u);
  EXPECT_EQ(master, 100);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[512], 9) << "universe 1 keeps its levels";
  EXPECT_EQ(ApplyScene({}, levels, master), 0u);
  EXPECT_EQ(master, 100) << "an empty file changes nothing";
}

}  // namespace
}  // namespace tavir
