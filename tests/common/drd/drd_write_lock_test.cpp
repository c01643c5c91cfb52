// The writer's lock on a recording under way: readers see it without disturbing it, and nobody
// repairs or restarts a file that a writer, in this process or another, still holds.

#include "common/drd/drd_write_lock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_writer.h"
#include "tests/common/drd/drd_test_support.h"
#include "tests/common/drd/recording_process.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::MakeShow;
using testing::ReadBytes;
using testing::RecordingProcess;
using testing::TempDir;

constexpr int kFrames = 450;  // a checkpoint at 400, then a tail
constexpr int kUniverses = 4;

TEST(DrdWriteLock, TheWriterHoldsItFromStartToFinish) {
  TempDir dir;
  const auto path = dir / "take.drd";
  EXPECT_FALSE(IsDrdBeingWritten(path)) << "no file";
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(path, 25, 1, false).ok());
  EXPECT_TRUE(IsDrdBeingWritten(path));
  // Another descriptor of the file opened and closed in the writer's own process leaves the lock,
  // as a classic POSIX record lock would not.
  {
    DrdReader reader;
    EXPECT_EQ(reader.Open(path), DrdOpenResult::kOk);
  }
  EXPECT_TRUE(IsDrdBeingWritten(path));
  ASSERT_TRUE(writer.Finish().ok());
  EXPECT_FALSE(IsDrdBeingWritten(path));
}

// A writer in this process (the console's recorder beside its player) or in another (a host of the
// compatibility library): the recording looks cut short, but it is refused as one under way.
TEST(DrdWriteLock, ARecordingUnderWayIsNeitherRepairedNorRestarted) {
  TempDir dir;
  const testing::Show show = MakeShow(7, kFrames, kUniverses, true);
  for (const bool otherProcess : {false, true}) {
    SCOPED_TRACE(otherProcess ? "writer in another process" : "writer in this process");
    const auto path = dir / (otherProcess ? "other.drd" : "own.drd");
    std::unique_ptr<DrdWriter> writer;
    std::unique_ptr<RecordingProcess> process;
    if (otherProcess) {
      process = std::make_unique<RecordingProcess>(path, kFrames);
      ASSERT_TRUE(process->ready());
    } else {
      writer = std::make_unique<DrdWriter>();
      ASSERT_TRUE(writer->Start(path, 25, kUniverses, false).ok());
      for (const auto& frame : show) ASSERT_EQ(writer->WriteFrame(frame), DrdWriteResult::kOk);
    }
    const DrdProbe probe = ProbeDrd(path);
    ASSERT_EQ(probe.result, DrdProbeResult::kCutRecording) << "between checkpoints it looks cut short";
    EXPECT_TRUE(probe.beingWritten);
    const auto before = ReadBytes(path);

    const Status repaired = RepairDrd(path);
    EXPECT_FALSE(repaired.ok());
    EXPECT_NE(repaired.message().find(kDrdBeingWrittenText), std::string::npos) << repaired.message();
    DrdWriter intruder;
    EXPECT_FALSE(intruder.Start(path, 25, 1, false).ok()) << "a second recorder must not empty the file";
    EXPECT_TRUE(ReadBytes(path) == before) << "the file is left to its writer";

    if (!otherProcess) continue;  // a writer in this process finishes its file; nothing to recover
    process->Kill();
    EXPECT_FALSE(IsDrdBeingWritten(path)) << "the lock ends with the writer";
    const Status recovered = RepairDrd(path);
    ASSERT_TRUE(recovered.ok()) << recovered.message();
    DrdReader reader;
    ASSERT_EQ(reader.Open(path), DrdOpenResult::kOk);
    EXPECT_EQ(reader.FrameCount(), 400u);
  }
}

}  // namespace
}  // namespace tavir
