#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/drd/drd_format.h"
#include "common/result.h"

namespace tavir {

enum class DrdWriteResult {
  kOk,
  kFull,   // the file holds 144000 frames; nothing was written, the caller finishes the recording
  kError,  // not recording, or a write failed (LastError tells which); the file holds its last checkpoint
};

// Writes a recorded-program file frame by frame, as the recorder's clock ticks.
//
// The file stays readable while it grows: every 200 frames, before the first frame of a new block,
// the header and the block index (and in the new format the frame-table entries of the block just
// written) are rewritten as Finish would write them if the recording stopped there, and the stream is
// flushed to the operating system. A recording cut short by a crash or a kill is therefore a valid file
// up to that checkpoint plus a tail of bytes (ProbeDrd tells it, RepairDrd cuts the tail). A power cut
// may lose more, since nothing is synced to the disk. Finish writes exactly the same header fields, so
// a finished file shows no trace of the checkpoints.
//
// From Start to Finish the writer holds the file's write lock (drd_write_lock.h), so that the player
// and "tavir-file repair" do not take the growing file for one cut short.
//
// Not thread-safe: the recorder stops its clock before it calls Finish.
class DrdWriter {
 public:
  // `variantDigit` is byte 11 of the magic: '2' for the console, '1' for the compatibility library.
  explicit DrdWriter(char variantDigit = kDrdConsoleVariant);
  // Finishes a recording still open, so a dropped writer leaves a complete file.
  ~DrdWriter();
  DrdWriter(const DrdWriter&) = delete;
  DrdWriter& operator=(const DrdWriter&) = delete;

  // Creates (truncates) the file and writes the empty head, a valid recording of 0 frames.
  // The error names the path and the system's reason when the file cannot be created; a file that
  // another writer holds is refused and left as it is.
  Status Start(const std::filesystem::path& path, std::uint16_t framePeriodMs, int universeCount,
               bool newFormat);

  // Appends one frame of UniverseCount() universes.
  DrdWriteResult WriteFrame(std::span<const DrdUniverse> universes);
  // The same from a table of universe pointers, as the recorder's clock holds them; the first
  // UniverseCount() pointers are read.
  DrdWriteResult WriteFrame(std::span<const std::uint8_t* const> universes);

  // Completes the header and the block index and closes the file. Reports a failed write, here or
  // earlier; does nothing when no recording is open.
  Status Finish();

  bool IsRecording() const { return file_ != nullptr; }
  bool IsFull() const { return frameCount_ >= kDrdFrameCapacity; }
  std::uint32_t FrameCount() const { return frameCount_; }
  // Frames written times the frame period.
  std::uint64_t ElapsedMs() const { return std::uint64_t{frameCount_} * framePeriodMs_; }
  int UniverseCount() const { return universeCount_; }
  // Where the next frame starts; the file's size once finished.
  std::uint32_t WriteOffset() const { return writeOffset_; }
  const std::string& LastError() const { return error_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  DrdWriteResult WriteFrameFrom(const std::array<const std::uint8_t*, kDrdMaxUniverses>& levels);
  void EncodeUniverse(int u, std::span<const std::uint8_t, kDrdChannels> levels, bool firstFrame);
  // Header, block index and pending frame-table entries as of now, then a flush.
  bool WriteCheckpoint(std::uint32_t pendingTableEntries);
  bool WriteAt(long offset, std::span<const std::uint8_t> bytes);
  bool Fail(std::string_view what);

  char variantDigit_;
  // Declared before the stream that uses it, so that it outlives the stream.
  std::vector<char> streamBuffer_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::filesystem::path path_;
  std::string error_;
  bool failed_ = false;

  int universeCount_ = 0;
  std::uint16_t framePeriodMs_ = 0;
  bool newFormat_ = false;
  std::uint32_t frameCount_ = 0;
  std::uint32_t blockEntries_ = 0;
  std::uint32_t writeOffset_ = 0;
  std::array<std::uint32_t, kDrdBlockIndexEntries> blockIndex_{};
  // Frame-table entries of the current block; written at the next checkpoint or at Finish.
  std::array<std::uint32_t, kDrdFramesPerBlock> pendingTable_{};

  // Per universe: the previous frame's levels, the offset of its last record that carried levels,
  // and the run count of those levels (unchanged levels keep it).
  std::array<DrdUniverse, kDrdMaxUniverses> previous_{};
  std::array<std::uint32_t, kDrdMaxUniverses> lastDataRecord_{};
  std::array<int, kDrdMaxUniverses> runCount_{};

  std::array<std::uint8_t, kDrdMaxCodedLength> coded_{};
  // One frame's records, and the head; both reserved at Start so that no frame allocates.
  std::vector<std::uint8_t> frameBytes_;
  std::vector<std::uint8_t> headBytes_;
};

}  // namespace tavir
