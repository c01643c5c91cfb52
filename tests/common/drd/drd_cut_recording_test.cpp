// Recordings that never reached Finish: the writer's checkpoints keep them readable up to the last
// one, ProbeDrd tells them from damaged files and RepairDrd cuts them back to it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"
#include "tests/common/drd/drd_test_support.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::Bytes;
using testing::MakeShow;
using testing::ModelRecording;
using testing::PutU16At;
using testing::PutU32At;
using testing::Show;
using testing::TempDir;
using testing::U32At;
using testing::WalkRecords;

constexpr std::uint16_t kPeriod = 25;

Show FirstFrames(const Show& show, std::size_t count) {
  return Show(show.begin(), show.begin() + count);
}

Show ReadAll(DrdReader& reader) {
  Show frames;
  std::vector<DrdUniverse> out(reader.UniverseCount());
  while (reader.ReadNextFrame(out) == DrdReadResult::kOk) frames.push_back(out);
  return frames;
}

// Records in a child process that is killed before it can finish: no destructor, no Finish, and
// whatever the stream still buffered is lost, as in a crash.
void RecordAndGetKilled(const std::filesystem::path& path, const Show& show, int universes, bool newFormat) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DrdWriter writer;
    if (!writer.Start(path, kPeriod, universes, newFormat).ok()) ::_exit(2);
    for (const auto& frame : show) {
      if (writer.WriteFrame(frame) != DrdWriteResult::kOk) ::_exit(3);
    }
    ::raise(SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

TEST(DrdCutRecording, KilledRecordingIsRepairedToItsLastCheckpoint) {
  struct Case {
    bool newFormat;
    int framesWritten;
    std::uint32_t checkpoint;
  };
  const Case cases[] = {{false, 650, 600}, {true, 650, 600}, {true, 450, 400}, {false, 150, 0}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newFormat ? "new" : "old") + " format, killed after " +
                 std::to_string(c.framesWritten) + " frames");
    // Four noisy universes fill the stream's buffer several times between checkpoints, so part of the
    // frames after the checkpoint reach the file before the kill.
    const Show show = MakeShow(static_cast<std::uint32_t>(c.framesWritten), c.framesWritten, 4, true);
    const auto path = dir / "killed.drd";
    RecordAndGetKilled(path, show, 4, c.newFormat);

    DrdReader reader;
    EXPECT_EQ(reader.Open(path), DrdOpenResult::kNotDrd) << "the tail does not match the size field";
    const DrdProbe probe = ProbeDrd(path);
    ASSERT_EQ(probe.result, DrdProbeResult::kCutRecording);
    EXPECT_EQ(probe.frameCount, c.checkpoint);
    EXPECT_EQ(probe.fileSize, std::filesystem::file_size(path));
    EXPECT_LT(probe.validSize, probe.fileSize);

    const Status repaired = RepairDrd(path);
    ASSERT_TRUE(repaired.ok()) << repaired.message();
    ASSERT_EQ(reader.Open(path), DrdOpenResult::kOk);
    EXPECT_EQ(reader.FrameCount(), c.checkpoint);
    EXPECT_TRUE(ReadAll(reader) == FirstFrames(show, c.checkpoint));
    // The repaired file is exactly the recording stopped at the checkpoint.
    const Bytes repairedBytes = testing::ReadBytes(path);
    EXPECT_EQ(repairedBytes, ModelRecording(FirstFrames(show, c.checkpoint), 4, kPeriod, c.newFormat));

    EXPECT_EQ(ProbeDrd(path).result, DrdProbeResult::kOk);
    ASSERT_TRUE(RepairDrd(path).ok()) << "a whole file needs no repair";
    EXPECT_EQ(testing::ReadBytes(path), repairedBytes);
  }
}

// The file as it lies on disk while the writer is still recording (after `framesBefore` frames).
Bytes FileWhileRecording(const std::filesystem::path& path, const Show& show, int universes, bool newFormat,
                         std::size_t framesBefore) {
  DrdWriter writer;
  EXPECT_TRUE(writer.Start(path, kPeriod, universes, newFormat).ok());
  Bytes snapshot;
  for (std::size_t n = 0; n < show.size(); ++n) {
    if (n == framesBefore) snapshot = testing::ReadBytes(path);
    EXPECT_EQ(writer.WriteFrame(show[n]), DrdWriteResult::kOk);
  }
  EXPECT_TRUE(writer.Finish().ok());
  return snapshot;
}

TEST(DrdCutRecording, ProbeTellsCutRecordingsFromDamagedFiles) {
  TempDir dir;
  const Show show = MakeShow(31, 700, 4, true);
  const Bytes cutOld = FileWhileRecording(dir / "a.drd", show, 4, false, 650);
  const Bytes cutNew = FileWhileRecording(dir / "b.drd", show, 4, true, 650);
  const Bytes finishedAt450 = ModelRecording(FirstFrames(show, 450), 4, kPeriod, false);
  const Bytes finishedAt600 = ModelRecording(FirstFrames(show, 600), 4, kPeriod, false);
  ASSERT_GT(cutOld.size(), finishedAt600.size()) << "the snapshot must hold a tail";
  ASSERT_EQ(U32At(cutOld, 34), finishedAt600.size()) << "the checkpoint is the file stopped at frame 600";
  const auto recordsOld = WalkRecords(cutOld, 4, 600);

  using Edit = std::function<void(Bytes&)>;
  struct Case {
    const char* what;
    const Bytes* base;
    Edit edit;
    DrdProbeResult result;
  };
  const Edit none = [](Bytes&) {};
  const Case cases[] = {
      {"cut, old format", &cutOld, none, DrdProbeResult::kCutRecording},
      {"cut, new format", &cutNew, none, DrdProbeResult::kCutRecording},
      {"a finished file", &finishedAt450, none, DrdProbeResult::kOk},
      {"a finished file with bytes after it", &finishedAt450, [](Bytes& f) { f.resize(f.size() + 700, 1); },
       DrdProbeResult::kNotDrd},
      // Indistinguishable from a recording killed right after its checkpoint, and cut the same way.
      {"a file finished at a block boundary with bytes after it", &finishedAt600,
       [](Bytes& f) { f.resize(f.size() + 700, 1); }, DrdProbeResult::kCutRecording},
      {"a size field of 0, as a writer without checkpoints leaves", &cutOld,
       [](Bytes& f) { PutU32At(f, 34, 0); }, DrdProbeResult::kNotDrd},
      {"a size field past the end", &cutOld,
       [](Bytes& f) { PutU32At(f, 34, static_cast<std::uint32_t>(f.size() + 1)); }, DrdProbeResult::kNotDrd},
      {"a frame count between checkpoints", &cutOld, [](Bytes& f) { PutU32At(f, 20, 599); },
       DrdProbeResult::kNotDrd},
      {"a frame count that disagrees with the entries in use", &cutOld,
       [](Bytes& f) { PutU32At(f, 20, 400); }, DrdProbeResult::kNotDrd},
      {"an earlier checkpoint's counts with a later size", &cutOld,
       [](Bytes& f) {
         PutU32At(f, 20, 400);
         PutU32At(f, 16, 2);
         PutU32At(f, 52, 0);
       },
       DrdProbeResult::kNotDrd},
      {"a damaged record in the last block", &cutOld,
       [&](Bytes& f) { PutU16At(f, recordsOld[500][1].offset, 0xA001); }, DrdProbeResult::kNotDrd},
      {"a record of another length in the last block", &cutOld,
       [&](Bytes& f) { PutU16At(f, recordsOld[500][1].offset, 0xC200); }, DrdProbeResult::kNotDrd},
      // The last block still walks to the size field; only the order of the entries gives it away.
      {"a block-index entry out of order", &cutOld, [](Bytes& f) { PutU32At(f, 48, U32At(f, 52) + 10); },
       DrdProbeResult::kNotDrd},
      {"a used block-index entry past the entries in use", &cutOld,
       [](Bytes& f) { PutU32At(f, 44 + 4 * 5, 4000); }, DrdProbeResult::kNotDrd},
      {"a frame-table entry of the last block that disagrees", &cutNew,
       [](Bytes& f) { PutU32At(f, 2924 + 4 * 599, U32At(f, 2924 + 4 * 599) + 1); }, DrdProbeResult::kNotDrd},
      {"a reserved field set", &cutOld, [](Bytes& f) { f[42] = 1; }, DrdProbeResult::kNotDrd},
      {"a variant digit that is no digit", &cutOld, [](Bytes& f) { f[11] = 'x'; }, DrdProbeResult::kNotDrd},
      {"another writer's variant digit", &cutOld, [](Bytes& f) { f[11] = '1'; },
       DrdProbeResult::kCutRecording},
      {"a bad magic", &cutOld, [](Bytes& f) { f[0] = 'X'; }, DrdProbeResult::kNotDrd},
      {"the head alone", &cutOld, [](Bytes& f) { f.resize(2924); }, DrdProbeResult::kNotDrd},
  };
  for (const Case& c : cases) {
    Bytes file = *c.base;
    c.edit(file);
    const auto path = dir / "probe.drd";
    testing::WriteBytes(path, file);
    EXPECT_EQ(ProbeDrd(path).result, c.result) << c.what;
    const Status repaired = RepairDrd(path);
    EXPECT_EQ(repaired.ok(), c.result != DrdProbeResult::kNotDrd) << c.what << ": " << repaired.message();
    if (c.result == DrdProbeResult::kNotDrd) {
      EXPECT_EQ(testing::ReadBytes(path), file) << c.what << ": a file that is not cut stays as it was";
      EXPECT_NE(repaired.message().find(path.string()), std::string::npos) << repaired.message();
    } else {
      DrdReader reader;
      EXPECT_EQ(reader.Open(path), DrdOpenResult::kOk) << c.what;
    }
  }
  EXPECT_EQ(ProbeDrd(dir / "missing.drd").result, DrdProbeResult::kCannotOpen);
  EXPECT_FALSE(RepairDrd(dir / "missing.drd").ok());
}

TEST(DrdCutRecording, RepairClearsFrameTableEntriesPastTheCheckpoint) {
  // Another writer may have filled the frame table ahead of its checkpoint; a finished file has 0
  // there, and so must the repaired one.
  TempDir dir;
  const Show show = MakeShow(32, 660, 4, true);
  Bytes file = FileWhileRecording(dir / "a.drd", show, 4, true, 650);
  const auto tail = WalkRecords(testing::ReadBytes(dir / "a.drd"), 4, 610);
  for (std::size_t n = 600; n < 610; ++n)
    PutU32At(file, 2924 + 4 * n, static_cast<std::uint32_t>(tail[n][0].offset));
  testing::WriteBytes(dir / "cut.drd", file);
  ASSERT_EQ(ProbeDrd(dir / "cut.drd").result, DrdProbeResult::kCutRecording);
  ASSERT_TRUE(RepairDrd(dir / "cut.drd").ok());
  EXPECT_EQ(testing::ReadBytes(dir / "cut.drd"), ModelRecording(FirstFrames(show, 600), 4, kPeriod, true));
}

TEST(DrdCutRecording, FileOnDiskIsAlwaysACheckpointPlusATail) {
  // Snapshots taken at many points of a recording: each opens as it is or probes as cut, and each
  // repairs to the recording stopped at its last checkpoint.
  TempDir dir;
  const Show show = MakeShow(33, 830, 3);
  for (std::size_t at : {0, 1, 199, 200, 201, 399, 400, 401, 829}) {
    const Bytes snapshot = FileWhileRecording(dir / "live.drd", show, 3, at % 2 == 0, at);
    testing::WriteBytes(dir / "snap.drd", snapshot);
    const DrdProbeResult probe = ProbeDrd(dir / "snap.drd").result;
    EXPECT_TRUE(probe == DrdProbeResult::kOk || probe == DrdProbeResult::kCutRecording) << "after " << at;
    ASSERT_TRUE(RepairDrd(dir / "snap.drd").ok()) << "after " << at;
    const std::size_t checkpoint = at == 0 ? 0 : (at - 1) / 200 * 200;
    EXPECT_EQ(testing::ReadBytes(dir / "snap.drd"),
              ModelRecording(FirstFrames(show, checkpoint), 3, kPeriod, at % 2 == 0))
        << "after " << at;
  }
}

}  // namespace
}  // namespace tavir
