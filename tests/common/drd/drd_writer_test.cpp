#include "common/drd/drd_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/drd/drd_reader.h"
#include "tests/common/drd/drd_test_support.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::Bytes;
using testing::LevelsWithRunCount;
using testing::MakeShow;
using testing::ModelRecording;
using testing::RecordShow;
using testing::Show;
using testing::TempDir;
using testing::U16At;
using testing::U32At;
using testing::WalkRecords;

TEST(DrdWriter, WritesExactlyWhatTheRecordingAlgorithmWrites) {
  struct Case {
    int frames;
    int universes;
    bool newFormat;
    char variant;
  };
  // Frame counts around the block boundaries, where checkpoints happen.
  const Case cases[] = {
      {0, 1, false, kDrdConsoleVariant},    {1, 1, true, kDrdConsoleVariant},
      {199, 3, false, kDrdConsoleVariant},  {200, 2, true, kDrdConsoleVariant},
      {201, 2, false, kDrdConsoleVariant},  {450, 5, true, kDrdConsoleVariant},
      {401, 16, false, kDrdConsoleVariant}, {230, 2, true, kDrdCompatVariant},
      {230, 1, false, kDrdCompatVariant},
  };
  TempDir dir;
  std::uint32_t seed = 1;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.frames) + " frames of " + std::to_string(c.universes) +
                             " universes, " + (c.newFormat ? "new" : "old") + " format, variant " + c.variant;
    const Show show = MakeShow(seed++, c.frames, c.universes);
    RecordShow(dir / "take.drd", show, c.universes, c.newFormat, 25, c.variant);
    const Bytes file = testing::ReadBytes(dir / "take.drd");
    const Bytes model = ModelRecording(show, c.universes, 25, c.newFormat, c.variant);
    ASSERT_EQ(file.size(), model.size()) << what;
    // Compared byte by byte so that a difference is named by its offset.
    const auto mismatch = std::mismatch(file.begin(), file.end(), model.begin());
    EXPECT_TRUE(mismatch.first == file.end())
        << what << ": first difference at offset " << (mismatch.first - file.begin());
  }
}

TEST(DrdWriter, HeaderFieldsSitAtTheirOffsetsInBothFormats) {
  struct Case {
    bool newFormat;
    int universes;
    char variant;
    char byte11;
  };
  const Case cases[] = {
      {false, 3, kDrdConsoleVariant, '2'}, {true, 3, kDrdConsoleVariant, '2'},
      {false, 1, kDrdConsoleVariant, '0'}, {true, 1, kDrdCompatVariant, '0'},
      {false, 16, kDrdCompatVariant, '1'},
  };
  TempDir dir;
  const int frames = 450;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newFormat ? "new" : "old") + " format, " + std::to_string(c.universes) +
                 " universes");
    RecordShow(dir / "take.drd", MakeShow(3, frames, c.universes), c.universes, c.newFormat, 40, c.variant);
    const Bytes file = testing::ReadBytes(dir / "take.drd");
    const std::uint32_t firstFrame = c.newFormat ? 578924 : 2924;

    EXPECT_EQ(std::string(file.begin(), file.begin() + 11), "TAVIR-REC 1");
    EXPECT_EQ(file[11], c.byte11);
    EXPECT_EQ(U16At(file, 12), c.universes * 512);
    EXPECT_EQ(U16At(file, 14), 40);
    EXPECT_EQ(U32At(file, 16), 3u) << "blocks in use for 450 frames";
    EXPECT_EQ(U32At(file, 20), static_cast<std::uint32_t>(frames));
    EXPECT_EQ(U16At(file, 24), 200);
    EXPECT_EQ(U16At(file, 26), 0);
    EXPECT_EQ(U16At(file, 28), c.newFormat ? 2924 : 0);
    EXPECT_EQ(U32At(file, 30), 44u);
    EXPECT_EQ(U32At(file, 34), file.size());
    EXPECT_EQ(U32At(file, 38), c.newFormat ? 144000u : 0u);
    EXPECT_EQ(file[42], 0);
    EXPECT_EQ(file[43], 0);

    const auto records = WalkRecords(file, c.universes, frames);
    EXPECT_EQ(records.front().front().offset, firstFrame);
    EXPECT_EQ(records.back().back().offset + records.back().back().length, file.size())
        << "no bytes after the frames";
    for (std::size_t k = 0; k < 720; ++k) {
      const std::uint32_t expected = k < 3 ? static_cast<std::uint32_t>(records[200 * k].front().offset) : 0;
      ASSERT_EQ(U32At(file, 44 + 4 * k), expected) << "block index entry " << k;
    }
    if (c.newFormat) {
      for (std::size_t n = 0; n < 144000; ++n) {
        const std::uint32_t expected = n < frames ? static_cast<std::uint32_t>(records[n].front().offset) : 0;
        ASSERT_EQ(U32At(file, 2924 + 4 * n), expected) << "frame table entry " << n;
      }
    }
  }
}

TEST(DrdWriter, ChoosesTheRecordKindByRunCountAndFrame) {
  struct Case {
    const char* what;
    bool firstFrame;
    DrdUniverse levels;
    std::uint16_t kind;  // head word bits 15-12
    std::size_t length;
  };
  DrdUniverse uniform{};
  uniform.fill(77);
  DrdUniverse example{};
  example.fill(7);
  example[511] = 9;
  const Case cases[] = {
      {"300 equal-adjacent channels", false, LevelsWithRunCount(300), 0x9000, 514},
      {"301 equal-adjacent channels", false, LevelsWithRunCount(301), 0xA000, 0},
      {"256 in the first frame", true, LevelsWithRunCount(256), 0x9000, 514},
      {"257 in the first frame", true, LevelsWithRunCount(257), 0xA000, 0},
      {"257 in a later frame", false, LevelsWithRunCount(257), 0x9000, 514},
      {"uniform", false, uniform, 0xC000, 3},
      {"uniform in the first frame", true, uniform, 0xC000, 3},
      {"run count 511", false, example, 0xA000, 10},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Show show;
    if (!c.firstFrame) show.push_back({LevelsWithRunCount(1, 200)});
    show.push_back({c.levels});
    RecordShow(dir / "kind.drd", show, 1, false);
    const Bytes file = testing::ReadBytes(dir / "kind.drd");
    const testing::WalkedRecord record = WalkRecords(file, 1, show.size()).back().front();
    const int runs = DrdRunCount(c.levels);
    EXPECT_EQ(record.head & 0xF000, c.kind) << c.what;
    if (c.kind == 0xA000) {
      std::array<std::uint8_t, kDrdMaxCodedLength> coded{};
      const std::size_t length = DrdRunLengthCode(c.levels, coded);
      EXPECT_EQ(record.head & 0x3FF, length) << c.what << ": the coded length";
      EXPECT_EQ(record.length, 2 + length) << c.what;
      EXPECT_TRUE(std::equal(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(length),
                             file.begin() + static_cast<std::ptrdiff_t>(record.offset + 2)))
          << c.what;
    } else {
      EXPECT_EQ(record.head & 0x3FF, runs) << c.what << ": the run count";
      EXPECT_EQ(record.length, c.length) << c.what;
    }
    if (c.length == 10) {
      EXPECT_EQ(record.head, 0xA008);
      EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(record.offset + 2), file.end()),
                (Bytes{7, 255, 7, 255, 7, 1, 9, 1}));
    }
    if (c.kind == 0xC000) {
      EXPECT_EQ(record.head, 0xC200);
      EXPECT_EQ(file[record.offset + 2], 77);
    }
  }
}

TEST(DrdWriter, BlockIndexGainsAnEntryAtEveryTwoHundredthFrame) {
  struct Case {
    int frames;
    std::uint32_t entries;
  };
  const Case cases[] = {{1, 1}, {199, 1}, {200, 1}, {201, 2}, {400, 2}, {401, 3}};
  TempDir dir;
  for (const Case& c : cases) {
    const Show show = MakeShow(5, c.frames, 2);
    RecordShow(dir / "blocks.drd", show, 2, false);
    const Bytes file = testing::ReadBytes(dir / "blocks.drd");
    EXPECT_EQ(U32At(file, 16), c.entries) << c.frames << " frames";
    const auto records = WalkRecords(file, 2, show.size());
    for (std::uint32_t k = 0; k < c.entries; ++k)
      EXPECT_EQ(U32At(file, 44 + 4 * k), records[200 * k][0].offset);
    EXPECT_EQ(U32At(file, 44 + 4 * c.entries), 0u) << c.frames << " frames: the entry after the last in use";
  }
}

TEST(DrdWriter, FirstFrameCarriesEveryUniverseEvenWhenNothingChanged) {
  TempDir dir;
  const Show show = MakeShow(8, 5, 4);
  DrdWriter writer;
  // The same writer records twice; its second recording starts with levels it has seen before.
  for (const char* name : {"first.drd", "second.drd"}) {
    ASSERT_TRUE(writer.Start(dir / name, 25, 4, false).ok());
    for (const auto& frame : show) ASSERT_EQ(writer.WriteFrame(frame), DrdWriteResult::kOk);
    ASSERT_TRUE(writer.Finish().ok());
  }
  const Bytes file = testing::ReadBytes(dir / "second.drd");
  EXPECT_EQ(file, testing::ReadBytes(dir / "first.drd"));
  const auto secondRecords = WalkRecords(file, 4, show.size());
  for (const auto& record : secondRecords.front()) EXPECT_NE(record.head & 0x8000, 0);

  // All dark, as a fresh writer's previous-frame copies are.
  const Show dark(3, std::vector<DrdUniverse>(2));
  RecordShow(dir / "dark.drd", dark, 2, false);
  const auto records = WalkRecords(testing::ReadBytes(dir / "dark.drd"), 2, dark.size());
  for (const auto& record : records[0]) EXPECT_EQ(record.head, 0xC200);
  for (const auto& record : records[1]) EXPECT_EQ(record.head & 0x8000, 0);
}

TEST(DrdWriter, UnchangedUniverseRefersToItsLastRecordWithLevels) {
  TempDir dir;
  Show show = MakeShow(9, 14, 3, true);
  // Universe 1 holds still until frame 10, changes there and holds still again; universe 2 is
  // uniform and holds still throughout.
  for (int n = 0; n < 14; ++n) {
    show[n][1] = n < 10 ? LevelsWithRunCount(100) : LevelsWithRunCount(110);
    show[n][2].fill(5);
  }
  RecordShow(dir / "refs.drd", show, 3, false);
  const Bytes file = testing::ReadBytes(dir / "refs.drd");
  const auto records = WalkRecords(file, 3, show.size());
  for (int n = 1; n < 14; ++n) {
    if (n == 10) continue;
    const auto& ref = records[n][1];
    const std::size_t dataFrame = n < 10 ? 0 : 10;
    EXPECT_EQ(ref.length, 6u) << "frame " << n;
    EXPECT_EQ(ref.head & 0x8000, 0) << "frame " << n;
    EXPECT_EQ(ref.head & 0x3FF, n < 10 ? 100 : 110)
        << "frame " << n << ": a reference still carries the run count";
    EXPECT_EQ(U32At(file, ref.offset + 2), records[dataFrame][1].offset) << "frame " << n;
  }
  EXPECT_EQ(records[10][1].head, 0x9000 + 110) << "frame 10 carries the new levels";
  for (int n = 1; n < 14; ++n) {
    EXPECT_EQ(records[n][2].head, 0x4200) << "a reference to uniform levels keeps the uniform bit";
    EXPECT_EQ(records[n][0].head & 0x8000, 0x8000) << "noise changes on every frame";
  }
}

TEST(DrdWriter, ReportsFullAtCapacityAndTheFinishedFileIsValid) {
  TempDir dir;
  for (bool newFormat : {false, true}) {
    SCOPED_TRACE(newFormat ? "new format" : "old format");
    DrdWriter writer;
    ASSERT_TRUE(writer.Start(dir / "full.drd", 20, 1, newFormat).ok());
    DrdUniverse levels{};
    std::uint32_t written = 0;
    DrdWriteResult result = DrdWriteResult::kOk;
    // Levels change every 1000th frame so that the last frames are not all references to frame 0.
    for (; written <= kDrdFrameCapacity; ++written) {
      levels[0] = static_cast<std::uint8_t>(written / 1000);
      result = writer.WriteFrame(std::span<const DrdUniverse>(&levels, 1));
      if (result != DrdWriteResult::kOk) break;
    }
    EXPECT_EQ(result, DrdWriteResult::kFull);
    EXPECT_EQ(written, 144000u);
    EXPECT_TRUE(writer.IsFull());
    EXPECT_EQ(writer.FrameCount(), 144000u);
    EXPECT_EQ(writer.ElapsedMs(), 144000u * 20u);
    EXPECT_EQ(writer.WriteFrame(std::span<const DrdUniverse>(&levels, 1)), DrdWriteResult::kFull)
        << "still full";
    ASSERT_TRUE(writer.Finish().ok());

    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "full.drd"), DrdOpenResult::kOk);
    EXPECT_EQ(reader.FrameCount(), 144000u);
    EXPECT_EQ(reader.Header().blockEntriesInUse, 720u);
    DrdUniverse out{};
    ASSERT_EQ(reader.SeekFrame(143999, std::span<DrdUniverse>(&out, 1)), DrdReadResult::kOk);
    EXPECT_EQ(out[0], 143999 / 1000);
    ASSERT_EQ(reader.SeekFrame(70500, std::span<DrdUniverse>(&out, 1)), DrdReadResult::kOk);
    EXPECT_EQ(out[0], 70);
  }
}

TEST(DrdWriter, StartRefusesWhatItCannotRecordAndSaysWhy) {
  TempDir dir;
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::uint16_t period;
    int universes;
    std::string expected;  // part of the error text
  };
  const Case cases[] = {
      {"a missing folder", dir / "TR-Chases" / "a.drd", 25, 2, std::strerror(ENOENT)},
      {"a folder in place of the file", dir.path(), 25, 2, std::strerror(EISDIR)},
      {"no universe", dir / "a.drd", 25, 0, "0 universes"},
      {"17 universes", dir / "a.drd", 25, 17, "17 universes"},
      {"a period of 0", dir / "a.drd", 0, 2, "frame period"},
  };
  for (const Case& c : cases) {
    DrdWriter writer;
    const Status started = writer.Start(c.path, c.period, c.universes, false);
    ASSERT_FALSE(started.ok()) << c.what;
    EXPECT_NE(started.message().find(c.expected), std::string::npos) << c.what << ": " << started.message();
    EXPECT_FALSE(writer.IsRecording()) << c.what;
    const DrdUniverse levels{};
    EXPECT_EQ(writer.WriteFrame(std::span<const DrdUniverse>(&levels, 1)), DrdWriteResult::kError) << c.what;
  }
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(dir / "recording.drd", 25, 2, false).ok());
  const Status again = writer.Start(dir / "other.drd", 25, 2, false);
  EXPECT_FALSE(again.ok()) << "one recording at a time";
  EXPECT_FALSE(std::filesystem::exists(dir / "other.drd"));
  const Status missingPath = DrdWriter().Start(dir / "no" / "such" / "x.drd", 25, 1, true);
  EXPECT_NE(missingPath.message().find((dir / "no" / "such" / "x.drd").string()), std::string::npos)
      << missingPath.message();
}

TEST(DrdWriter, PointerTableAndUniverseSpanWriteTheSameFile) {
  TempDir dir;
  const Show show = MakeShow(12, 260, 4);
  RecordShow(dir / "span.drd", show, 4, true);
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(dir / "pointers.drd", 25, 4, true).ok());
  for (const auto& frame : show) {
    // The recorder's clock holds 16 pointers; only the recorded ones are read.
    std::array<const std::uint8_t*, 16> table{};
    for (int u = 0; u < 4; ++u) table[u] = frame[u].data();
    ASSERT_EQ(writer.WriteFrame(std::span<const std::uint8_t* const>(table)), DrdWriteResult::kOk);
  }
  EXPECT_EQ(writer.ElapsedMs(), 260u * 25u);
  ASSERT_TRUE(writer.Finish().ok());
  EXPECT_EQ(testing::ReadBytes(dir / "pointers.drd"), testing::ReadBytes(dir / "span.drd"));

  DrdWriter shortTable;
  ASSERT_TRUE(shortTable.Start(dir / "short.drd", 25, 4, false).ok());
  std::array<const std::uint8_t*, 3> three{show[0][0].data(), show[0][1].data(), show[0][2].data()};
  EXPECT_EQ(shortTable.WriteFrame(std::span<const std::uint8_t* const>(three)), DrdWriteResult::kError);
  EXPECT_EQ(shortTable.WriteFrame(std::span<const DrdUniverse>(show[0]).first(3)), DrdWriteResult::kError);
  EXPECT_EQ(shortTable.FrameCount(), 0u);
}

TEST(DrdWriter, DroppedWriterFinishesItsFile) {
  TempDir dir;
  const Show show = MakeShow(13, 321, 2);
  {
    DrdWriter writer;
    ASSERT_TRUE(writer.Start(dir / "dropped.drd", 25, 2, false).ok());
    for (const auto& frame : show) ASSERT_EQ(writer.WriteFrame(frame), DrdWriteResult::kOk);
  }
  EXPECT_EQ(testing::ReadBytes(dir / "dropped.drd"), ModelRecording(show, 2, 25, false));
}

}  // namespace
}  // namespace tavir
