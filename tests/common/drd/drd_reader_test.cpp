/*
 * Tests DrdReader on files that DrdWriter wrote through RecordShow, in both formats; only the new
 * format has a frame table. Reading all frames must give back what was recorded. Seeking by frame
 * or by time must decode the same levels as sequential reading, and rewinding must start over. The
 * reader copies only the recorded universes, and an empty recording has nothing to play. Open must
 * refuse files whose header, block index and size disagree. Damaged records must return kDamaged
 * without touching the output, and playback must go on after them. Edits use file offsets: the
 * header follows a 12-byte magic, so header field k lies at byte 12 + k.
 */
#include "common/drd/drd_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>

#include "tests/common/drd/drd_test_support.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::Bytes;
using testing::LevelsWithRunCount;
using testing::MakeShow;
using testing::PutU16At;
using testing::PutU32At;
using testing::RecordShow;
using testing::Show;
using testing::TempDir;
using testing::U32At;
using testing::WalkRecords;

std::string FormatName(bool newFormat) {
  return newFormat ? "new format" : "old format";
}

// Every frame decoded one after another, as the play tick reads them.
Show ReadAll(DrdReader& reader) {
  Show frames;
  std::vector<DrdUniverse> out(reader.UniverseCount());
  // The loop stops at the first result that is not kOk. A kDamaged there therefore fails the
  // EXPECT below instead of being skipped.
  DrdReadResult result;
  while ((result = reader.ReadNextFrame(out)) == DrdReadResult::kOk) frames.push_back(out);
  EXPECT_EQ(result, DrdReadResult::kEnd);
  return frames;
}

// Universe 0 is run-length coded and changes on every frame; universe 1 never changes after frame 0,
// so every later frame holds a reference for it.
Show CodedAndStill(int frames) {
  Show show(frames, std::vector<DrdUniverse>(2));
  for (int n = 0; n < frames; ++n) {
    // 350 + n % 50 keeps universe 0's run count cycling between 350 and 399. Universe 1 keeps a
    // fixed run count of 50.
    show[n][0] = LevelsWithRunCount(350 + n % 50, static_cast<std::uint8_t>(n));
    show[n][1] = LevelsWithRunCount(50);
  }
  return show;
}

TEST(DrdReader, ReadsBackWhatWasRecorded) {
  struct Case {
    int frames;
    int universes;
  };
  // 450 and 430 frames cross two 200-frame block boundaries, 16 universes is the largest count
  // Open accepts, and the single frame checks the smallest recording.
  const Case cases[] = {{450, 1}, {430, 5}, {260, 16}, {1, 3}};
  TempDir dir;
  std::uint32_t seed = 100;
  for (bool newFormat : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(FormatName(newFormat) + ", " + std::to_string(c.universes) + " universes");
      const Show show = MakeShow(seed++, c.frames, c.universes);
      RecordShow(dir / "take.drd", show, c.universes, newFormat, 40);
      DrdReader reader;
      ASSERT_EQ(reader.Open(dir / "take.drd"), DrdOpenResult::kOk);
      EXPECT_EQ(reader.FrameCount(), static_cast<std::uint32_t>(c.frames));
      EXPECT_EQ(reader.FramePeriodMs(), 40);
      EXPECT_EQ(reader.UniverseCount(), c.universes);
      EXPECT_EQ(reader.HasFrameTable(), newFormat);
      EXPECT_TRUE(ReadAll(reader) == show);
      // After the last frame the current frame equals the frame count, one past the last index.
      EXPECT_EQ(reader.CurrentFrame(), static_cast<std::uint32_t>(c.frames));
    }
  }
}

TEST(DrdReader, SeekDecodesTheSameLevelsAsSequentialReading) {
  TempDir dir;
  const int frames = 1000;
  const Show show = MakeShow(21, frames, 4);
  for (bool newFormat : {false, true}) {
    SCOPED_TRACE(FormatName(newFormat));
    RecordShow(dir / "seek.drd", show, 4, newFormat);
    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "seek.drd"), DrdOpenResult::kOk);
    const Show sequential = ReadAll(reader);
    ASSERT_TRUE(sequential == show);

    std::mt19937 rng(newFormat ? 5 : 6);
    std::vector<DrdUniverse> out(4);
    for (int trial = 0; trial < 80; ++trial) {
      // The first four trials pin the edges: frame 0, the last frame of block 0, the first of
      // block 1, and the last frame.
      const std::uint32_t c = trial < 4 ? std::array<std::uint32_t, 4>{0, 199, 200, 999}[trial]
                                        : static_cast<std::uint32_t>(rng() % frames);
      ASSERT_EQ(reader.SeekFrame(c, out), DrdReadResult::kOk) << "frame " << c;
      EXPECT_TRUE(out == sequential[c]) << "frame " << c;
      // SeekFrame decodes frame c but leaves the position at c rather than c + 1. That is why the
      // ReadNextFrame below returns frame c once more.
      EXPECT_EQ(reader.CurrentFrame(), c);
      // The next tick plays the frame sought, then goes on from there.
      std::vector<DrdUniverse> next(4);
      ASSERT_EQ(reader.ReadNextFrame(next), DrdReadResult::kOk);
      EXPECT_TRUE(next == sequential[c]) << "frame " << c << " again";
      // Two more frames are read after the seek, without running past frame 999.
      for (std::uint32_t n = c + 1; n < std::min<std::uint32_t>(c + 3, frames); ++n) {
        ASSERT_EQ(reader.ReadNextFrame(next), DrdReadResult::kOk);
        EXPECT_TRUE(next == sequential[n]) << "frame " << n << " after a seek to " << c;
      }
    }
  }
}

TEST(DrdReader, SeekByTimeDividesByThePeriodAndStopsAtTheLastFrame) {
  TempDir dir;
  const int frames = 450;
  const std::uint16_t period = 25;
  const Show show = MakeShow(22, frames, 2);
  struct Case {
    std::uint64_t value;
    bool isTime;
    std::uint32_t frame;
  };
  // A time is divided by the period and a frame number is taken as it is; both are clamped to the
  // last frame. For example, 200 * 25 + 24 = 5024 ms gives 5024 / 25 = 200. The uint64 maximum
  // checks that the division and clamp never overflow.
  const Case cases[] = {
      {0, true, 0},
      {period - 1, true, 0},
      {period, true, 1},
      {period * 200 + period - 1, true, 200},
      {period * (frames - 1), true, frames - 1},
      {std::uint64_t{period} * frames, true, frames - 1},
      {std::uint64_t{period} * frames + 1000, true, frames - 1},
      {std::numeric_limits<std::uint64_t>::max(), true, frames - 1},
      {frames - 1, false, frames - 1},
      {frames, false, frames - 1},
      {std::numeric_limits<std::uint64_t>::max(), false, frames - 1},
  };
  for (bool newFormat : {false, true}) {
    RecordShow(dir / "time.drd", show, 2, newFormat, period);
    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "time.drd"), DrdOpenResult::kOk);
    for (const Case& c : cases) {
      std::vector<DrdUniverse> out(2);
      ASSERT_EQ(reader.Seek(c.value, c.isTime, out), DrdReadResult::kOk) << c.value;
      EXPECT_EQ(reader.CurrentFrame(), c.frame) << FormatName(newFormat) << ", value " << c.value;
      EXPECT_TRUE(out == show[c.frame]) << FormatName(newFormat) << ", value " << c.value;
    }
  }
}

TEST(DrdReader, CopiesOnlyTheRecordedUniverses) {
  TempDir dir;
  const Show show = MakeShow(23, 3, 1, true);
  RecordShow(dir / "one.drd", show, 1, false);
  DrdReader reader;
  ASSERT_EQ(reader.Open(dir / "one.drd"), DrdOpenResult::kOk);
  // The console has 16 universes, but the recording has one. Universes 1 to 15 are filled with
  // 0xEE to show that nothing is written to them.
  std::vector<DrdUniverse> console(16);
  for (auto& universe : console) universe.fill(0xEE);
  ASSERT_EQ(reader.ReadNextFrame(console), DrdReadResult::kOk);
  EXPECT_EQ(console[0], show[0][0]);
  for (int u = 1; u < 16; ++u) EXPECT_EQ(console[u][0], 0xEE) << "universe " << u << " keeps what it held";
  // With an empty output the reader still decodes frame 1, and Levels() holds the result.
  ASSERT_EQ(reader.ReadNextFrame({}), DrdReadResult::kOk) << "decoding needs no output";
  EXPECT_EQ(reader.Levels()[0], show[1][0]);
}

TEST(DrdReader, RewindStartsOverAndFollowsReferencesAgain) {
  TempDir dir;
  const Show show = CodedAndStill(450);
  RecordShow(dir / "loop.drd", show, 2, false);
  DrdReader reader;
  ASSERT_EQ(reader.Open(dir / "loop.drd"), DrdOpenResult::kOk);
  std::vector<DrdUniverse> out(2);
  // The seek leaves the reader inside the recording. After Rewind, frame 0 must decode again, and
  // universe 1's later references must resolve to it as they did the first time.
  ASSERT_EQ(reader.SeekFrame(300, out), DrdReadResult::kOk);
  reader.Rewind();
  EXPECT_EQ(reader.CurrentFrame(), 0u);
  EXPECT_TRUE(ReadAll(reader) == show);
  // At the end, further reads keep returning kEnd.
  EXPECT_EQ(reader.ReadNextFrame(out), DrdReadResult::kEnd) << "stays at the end until rewound";
  reader.Rewind();
  ASSERT_EQ(reader.ReadNextFrame(out), DrdReadResult::kOk);
  EXPECT_TRUE(out == show[0]);
}

TEST(DrdReader, RecordingWithoutFramesOpensAndHasNothingToPlay) {
  TempDir dir;
  for (bool newFormat : {false, true}) {
    DrdWriter writer;
    ASSERT_TRUE(writer.Start(dir / "empty.drd", 25, 2, newFormat).ok());
    ASSERT_TRUE(writer.Finish().ok());
    // The old format is only the 2924-byte head. The new one adds a frame table of 4 bytes per
    // frame for 144000 frames: 2924 + 576000 = 578924.
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.drd"), newFormat ? 578924u : 2924u);
    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "empty.drd"), DrdOpenResult::kOk) << FormatName(newFormat);
    EXPECT_EQ(reader.FrameCount(), 0u);
    std::vector<DrdUniverse> out(2);
    out[0].fill(3);
    EXPECT_EQ(reader.ReadNextFrame(out), DrdReadResult::kEnd);
    EXPECT_EQ(reader.SeekFrame(0, out), DrdReadResult::kEnd);
    EXPECT_EQ(reader.SeekTime(0, out), DrdReadResult::kEnd);
    // No frame exists, so out keeps the 3 written before.
    EXPECT_EQ(out[0][0], 3) << "nothing is decoded";
  }
}

TEST(DrdReader, OpenRefusesWhatIsNotAWholeRecording) {
  TempDir dir;
  const Show show = MakeShow(24, 450, 2);
  RecordShow(dir / "good.drd", show, 2, false);
  RecordShow(dir / "tiny.drd", Show(10, std::vector<DrdUniverse>(16)), 16, false);
  RecordShow(dir / "good_new.drd", show, 2, true);
  const Bytes good = testing::ReadBytes(dir / "good.drd");
  const Bytes goodNew = testing::ReadBytes(dir / "good_new.drd");
  const Bytes tiny = testing::ReadBytes(dir / "tiny.drd");
  // Frame 0 holds 16 three-byte records and frames 1 to 9 hold 16 six-byte records each, so 48 +
  // 864 = 912 bytes follow the head.
  ASSERT_EQ(tiny.size(), 2924u + 16 * 3 + 9 * 16 * 6);
  using Edit = std::function<void(Bytes&)>;
  struct Case {
    const char* what;
    const Bytes* base;
    Edit edit;
    DrdOpenResult result;
  };
  // File offsets: 11 holds the variant digit, 12 the frame size (512 per universe, so 511 means 0
  // universes), 14 the period, 16 the block entries in use and 20 the frame count. 28 holds the
  // frame-table offset and 34 the file size. Block-index entries start at 44, so 48 is block 1.
  // The 720 entries from 44 to 2924 at 200 frames each give the 144000-frame capacity. 450 frames
  // need three blocks, so 2 in use is too few.
  const Case cases[] = {
      {"the file unchanged", &good, [](Bytes&) {}, DrdOpenResult::kOk},
      {"another variant digit", &good, [](Bytes& f) { f[11] = '7'; }, DrdOpenResult::kOk},
      {"empty", &good, [](Bytes& f) { f.clear(); }, DrdOpenResult::kNotDrd},
      {"the magic alone", &good, [](Bytes& f) { f.resize(12); }, DrdOpenResult::kNotDrd},
      {"a truncated header", &good, [](Bytes& f) { f.resize(30); }, DrdOpenResult::kNotDrd},
      {"a truncated block index", &good, [](Bytes& f) { f.resize(2000); }, DrdOpenResult::kNotDrd},
      {"a bad magic", &good, [](Bytes& f) { f[3] = 'X'; }, DrdOpenResult::kNotDrd},
      {"one byte more than the size field", &good, [](Bytes& f) { f.push_back(0); }, DrdOpenResult::kNotDrd},
      {"one byte less", &good, [](Bytes& f) { f.pop_back(); }, DrdOpenResult::kNotDrd},
      {"universe count 0", &good, [](Bytes& f) { PutU16At(f, 12, 511); }, DrdOpenResult::kNotDrd},
      {"universe count 17", &good, [](Bytes& f) { PutU16At(f, 12, 17 * 512); }, DrdOpenResult::kNotDrd},
      {"a period of 0", &good, [](Bytes& f) { PutU16At(f, 14, 0); }, DrdOpenResult::kNotDrd},
      {"more frames than the capacity", &good, [](Bytes& f) { PutU32At(f, 20, 144001); },
       DrdOpenResult::kNotDrd},
      {"too few block-index entries in use", &good, [](Bytes& f) { PutU32At(f, 16, 2); },
       DrdOpenResult::kNotDrd},
      {"more entries in use than the index has", &good, [](Bytes& f) { PutU32At(f, 16, 721); },
       DrdOpenResult::kNotDrd},
      {"a block entry inside the head", &good, [](Bytes& f) { PutU32At(f, 48, 100); },
       DrdOpenResult::kNotDrd},
      {"a block entry at the end of the file", &good,
       [](Bytes& f) { PutU32At(f, 48, static_cast<std::uint32_t>(f.size())); }, DrdOpenResult::kNotDrd},
      {"a new-format file with its frame table elsewhere", &goodNew, [](Bytes& f) { PutU16At(f, 28, 2928); },
       DrdOpenResult::kNotDrd},
      {"a new-format file", &goodNew, [](Bytes&) {}, DrdOpenResult::kOk},
      {"a frame table at an odd place", &good, [](Bytes& f) { PutU16At(f, 28, 1000); },
       DrdOpenResult::kNotDrd},
      {"a frame table in a file too short for one", &good, [](Bytes& f) { PutU16At(f, 28, 2924); },
       DrdOpenResult::kNotDrd},
      // 10 frames of 16 uniform universes: 912 bytes of frames, room for 19 frames of 3-byte records.
      {"frames that 3-byte records could fill", &tiny, [](Bytes& f) { PutU32At(f, 20, 19); },
       DrdOpenResult::kOk},
      {"one frame more than 3-byte records could fill", &tiny, [](Bytes& f) { PutU32At(f, 20, 20); },
       DrdOpenResult::kNotDrd},
  };
  // Each edit is written to disk and opened fresh. IsOpen must agree with whether Open returned
  // kOk.
  for (const Case& c : cases) {
    Bytes file = *c.base;
    c.edit(file);
    testing::WriteBytes(dir / "edited.drd", file);
    DrdReader reader;
    EXPECT_EQ(reader.Open(dir / "edited.drd"), c.result) << c.what;
    EXPECT_EQ(reader.IsOpen(), c.result == DrdOpenResult::kOk) << c.what;
  }

  DrdReader reader;
  ASSERT_EQ(reader.Open(dir / "good.drd"), DrdOpenResult::kOk);
  // The failed Open also closes good.drd, which was open before, so the reads below return
  // kNotOpen.
  EXPECT_EQ(reader.Open(dir / "missing.drd"), DrdOpenResult::kCannotOpen);
  EXPECT_FALSE(reader.IsOpen()) << "a failed open leaves no file open";
  std::vector<DrdUniverse> out(2);
  EXPECT_EQ(reader.ReadNextFrame(out), DrdReadResult::kNotOpen);
  EXPECT_EQ(reader.SeekFrame(1, out), DrdReadResult::kNotOpen);
  // A folder exists but cannot be read as a file.
  EXPECT_EQ(reader.Open(dir.path()), DrdOpenResult::kCannotOpen) << "a folder";
}

TEST(DrdReader, DamagedRecordsGiveAnErrorNeverWrongLevels) {
  TempDir dir;
  const Show show = CodedAndStill(450);
  RecordShow(dir / "base.drd", show, 2, false);
  RecordShow(dir / "base_new.drd", show, 2, true);
  const Bytes base = testing::ReadBytes(dir / "base.drd");
  const Bytes baseNew = testing::ReadBytes(dir / "base_new.drd");
  // WalkRecords gives each frame's record offset for each universe, and these offsets locate the
  // edits.
  const auto records = WalkRecords(base, 2, show.size());
  // Where the reference of universe 1 in frame n keeps its target.
  auto refOf = [&](int n) { return records[n][1].offset + 2; };

  using Edit = std::function<void(Bytes&)>;
  struct Case {
    const char* what;
    bool newFormat;
    Edit edit;
    std::uint32_t seekTo;
    DrdReadResult seekResult;
  };
  const Case cases[] = {
      {"a reference past the end", false,
       [&](Bytes& f) { PutU32At(f, refOf(5), static_cast<std::uint32_t>(f.size() + 100)); }, 5,
       DrdReadResult::kDamaged},
      {"a reference to the file's last byte", false,
       [&](Bytes& f) { PutU32At(f, refOf(5), static_cast<std::uint32_t>(f.size() - 1)); }, 5,
       DrdReadResult::kDamaged},
      {"a reference into the head", false, [&](Bytes& f) { PutU32At(f, refOf(5), 100); }, 5,
       DrdReadResult::kDamaged},
      // An unused block-index entry made to look like a uniform record: still outside the frames.
      {"a reference into the head where a record could be read", false,
       [&](Bytes& f) {
         // Offset 84 is block-index entry 10, which is unused with three blocks. Written
         // little-endian, the word becomes head 0xC200 with level 7, yet it still lies before the
         // frames at 2924.
         PutU32At(f, 84, 0x0007C200);
         PutU32At(f, refOf(5), 84);
       },
       5, DrdReadResult::kDamaged},
      {"a reference to itself", false,
       [&](Bytes& f) { PutU32At(f, refOf(6), static_cast<std::uint32_t>(records[6][1].offset)); }, 6,
       DrdReadResult::kDamaged},
      {"a reference to a reference to a reference", false,
       [&](Bytes& f) {
         // Frame 5 now points at frame 4's reference, which points at frame 3's reference. This is
         // one hop more than the next case, which is accepted, so at most one further reference is
         // followed.
         PutU32At(f, refOf(5), static_cast<std::uint32_t>(records[4][1].offset));
         PutU32At(f, refOf(4), static_cast<std::uint32_t>(records[3][1].offset));
       },
       5, DrdReadResult::kDamaged},
      {"a reference to a reference (one further is followed)", false,
       [&](Bytes& f) { PutU32At(f, refOf(5), static_cast<std::uint32_t>(records[4][1].offset)); }, 5,
       DrdReadResult::kOk},
      {"a coded length of 1", false, [&](Bytes& f) { PutU16At(f, records[7][0].offset, 0xA001); }, 7,
       DrdReadResult::kDamaged},
      {"a coded length of 0", false, [&](Bytes& f) { PutU16At(f, records[7][0].offset, 0xA000); }, 7,
       DrdReadResult::kDamaged},
      {"a coded length of 1 skipped on the way", false,
       [&](Bytes& f) { PutU16At(f, records[7][0].offset, 0xA001); }, 9, DrdReadResult::kDamaged},
      {"a coded record running past the end", false,
       [&](Bytes& f) { PutU16At(f, records[449][0].offset, 0xA3FF); }, 449, DrdReadResult::kDamaged},
      {"a frame-table entry past the end", true,
       [&](Bytes& f) { PutU32At(f, 2924 + 4 * 300, static_cast<std::uint32_t>(f.size() + 8)); }, 300,
       DrdReadResult::kDamaged},
      {"a frame-table entry of 0 for a recorded frame", true,
       [&](Bytes& f) { PutU32At(f, 2924 + 4 * 301, 0); }, 301, DrdReadResult::kDamaged},
      // Two uniform records made up in unused block-index entries: still outside the frames.
      {"a frame-table entry into the head where a frame could be read", true,
       [&](Bytes& f) {
         // Two back-to-back 3-byte uniform records at 84 and 87, one per universe, make a whole
         // frame that lies inside the block index.
         for (std::size_t at : {84, 87}) {
           PutU16At(f, at, 0xC200);
           f[at + 2] = 7;
         }
         // 2924 + 4 * n is frame n's entry in the frame table.
         PutU32At(f, 2924 + 4 * 303, 84);
       },
       303, DrdReadResult::kDamaged},
      {"a frame-table entry into the table", true, [&](Bytes& f) { PutU32At(f, 2924 + 4 * 302, 3000); }, 302,
       DrdReadResult::kDamaged},
      {"more frames than were written", false,
       [&](Bytes& f) {
         // The bytes of frame 449 are cut off and the header claims them still.
         f.resize(records[449][0].offset + 4);
         // The size field matches the shortened file so that Open succeeds, but frame 449's
         // records end past it.
         PutU32At(f, 34, static_cast<std::uint32_t>(f.size()));
       },
       449, DrdReadResult::kDamaged},
  };
  for (const Case& c : cases) {
    Bytes file = c.newFormat ? baseNew : base;
    c.edit(file);
    testing::WriteBytes(dir / "damaged.drd", file);
    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "damaged.drd"), DrdOpenResult::kOk) << c.what;
    std::vector<DrdUniverse> out(2);
    // 0xEE marks every byte, so any level written from a damaged frame would show.
    for (auto& universe : out) universe.fill(0xEE);
    EXPECT_EQ(reader.SeekFrame(c.seekTo, out), c.seekResult) << c.what;
    if (c.seekResult == DrdReadResult::kOk) {
      EXPECT_TRUE(out == show[c.seekTo]) << c.what;
    } else {
      EXPECT_EQ(out[0][0], 0xEE) << c.what << ": nothing is handed out from a damaged frame";
    }
    // Reading on from anywhere ends; the damage never hangs the reader.
    reader.Rewind();
    std::size_t ticks = 0;
    while (reader.ReadNextFrame(out) != DrdReadResult::kEnd) ASSERT_LE(++ticks, show.size()) << c.what;
  }
}

TEST(DrdReader, PlaybackGoesOnAfterADamagedFrame) {
  TempDir dir;
  // Universe 1 changes in frame 3, right after the record that will be damaged, and every later
  // frame refers to that record: the reader must find those levels through the references.
  Show show = CodedAndStill(450);
  // From frame 3 on, universe 1 holds new levels. Frames 4 and later refer back to frame 3's
  // universe-1 record, which directly follows the damaged universe-0 record.
  for (std::size_t n = 3; n < show.size(); ++n) show[n][1] = LevelsWithRunCount(60);
  struct Case {
    bool newFormat;
    std::uint32_t firstGoodFrame;  // after the damaged frame 3
  };
  // Without a frame table the next frame can only be found again at the next block.
  const Case cases[] = {{false, 200}, {true, 4}};
  for (const Case& c : cases) {
    RecordShow(dir / "base.drd", show, 2, c.newFormat);
    Bytes file = testing::ReadBytes(dir / "base.drd");
    // A coded length of 1 makes the record length 0, so the reader cannot step over universe 0 of
    // frame 3.
    PutU16At(file, WalkRecords(file, 2, show.size())[3][0].offset, 0xA001);
    testing::WriteBytes(dir / "damaged.drd", file);

    DrdReader reader;
    ASSERT_EQ(reader.Open(dir / "damaged.drd"), DrdOpenResult::kOk);
    std::vector<DrdUniverse> out(2);
    for (std::uint32_t n = 0; n < show.size(); ++n) {
      const DrdReadResult result = reader.ReadNextFrame(out);
      const bool damaged = n >= 3 && n < c.firstGoodFrame;
      ASSERT_EQ(result, damaged ? DrdReadResult::kDamaged : DrdReadResult::kOk)
          << FormatName(c.newFormat) << ", frame " << n;
      if (!damaged) {
        // Universe 1 is a reference in every frame but 0 and 3; its levels are found again.
        EXPECT_TRUE(out == show[n]) << FormatName(c.newFormat) << ", frame " << n;
      }
    }
    // All 450 ticks are used, so the next read is the end.
    EXPECT_EQ(reader.ReadNextFrame(out), DrdReadResult::kEnd);
  }
}

}  // namespace
}  // namespace tavir
