#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "common/drd/drd_file_window.h"
#include "common/drd/drd_format.h"
#include "common/result.h"

namespace tavir {

// The player shows its messages by these numbers.
enum class DrdOpenResult : std::uint8_t {
  kOk = 0,
  kNotDrd = 2,         // bad magic, size mismatch, universe count out of range, or damaged head
  kCannotOpen = 0xFF,  // missing, unreadable, or not a regular file
};

enum class DrdReadResult {
  kOk,
  kEnd,      // no frame there: past the last frame, or a recording of 0 frames
  kDamaged,  // an offset, length or reference that does not fit; the frame was abandoned
  kNotOpen,
};

enum class DrdProbeResult {
  kOk,  // opens as it is
  kCannotOpen,
  kNotDrd,        // not a recorded-program file, or damaged
  kCutRecording,  // a recording that never finished: valid up to its last checkpoint, then a tail
};

struct DrdProbe {
  DrdProbeResult result = DrdProbeResult::kCannotOpen;
  std::uint32_t frameCount = 0;  // frames a reader can play (after RepairDrd for a cut recording)
  std::uint64_t validSize = 0;   // bytes that hold them
  std::uint64_t fileSize = 0;    // the file's size now
  bool hasFrameTable = false;
  // A writer holds the file: a recording under way, not one cut short (drd_write_lock.h).
  bool beingWritten = false;
};

// Reads a recorded-program file: validates its head on Open, then decodes frames one after another
// (the play tick) or at any frame or time (seek).
//
// The file is treated as hostile: every offset, length and reference is checked against the file's
// size before it is followed, references are followed at most two deep, and frames are read through
// a fixed buffer, so a damaged file gives kDamaged, never a hang or an allocation sized by the file.
//
// The reader keeps the levels of the frame it decoded last; a reference record means "as before"
// and is followed into the file only when the reader does not know the universe's levels (after
// Open, a rewind, a seek or a damaged frame).
class DrdReader {
 public:
  DrdReader();
  ~DrdReader();
  DrdReader(const DrdReader&) = delete;
  DrdReader& operator=(const DrdReader&) = delete;

  // Closes any file held, then opens `path`. On kOk the reader is at frame 0.
  DrdOpenResult Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  std::uint32_t FrameCount() const { return header_.frameCount; }
  std::uint16_t FramePeriodMs() const { return header_.framePeriodMs; }
  int UniverseCount() const { return universeCount_; }
  bool HasFrameTable() const { return header_.frameTableOffset != 0; }
  const DrdHeader& Header() const { return header_; }
  // The frame the next ReadNextFrame decodes.
  std::uint32_t CurrentFrame() const { return frameCounter_; }

  // Decodes the current frame, copies its first min(UniverseCount(), universes.size()) universes to
  // `universes` and moves on to the next frame. kEnd after the last frame (see Rewind). On kDamaged
  // `universes` is left as it was and the reader moves on all the same.
  DrdReadResult ReadNextFrame(std::span<DrdUniverse> universes);

  // Goes to `frame` (the last frame when it is past the end), decodes it completely and copies it
  // out as ReadNextFrame does; the next ReadNextFrame decodes the same frame again. kEnd when the
  // recording has no frame.
  DrdReadResult SeekFrame(std::uint32_t frame, std::span<DrdUniverse> universes);
  // The same for a time in milliseconds: frame time / period, the last frame at or past the end.
  DrdReadResult SeekTime(std::uint64_t timeMs, std::span<DrdUniverse> universes);
  DrdReadResult Seek(std::uint64_t value, bool isTime, std::span<DrdUniverse> universes);

  // Back to frame 0, references to be followed again (the player's loop).
  void Rewind();

  // The levels of the frame decoded last, UniverseCount() universes.
  std::span<const DrdUniverse> Levels() const {
    return {levels_.data(), static_cast<std::size_t>(universeCount_)};
  }

 private:
  friend DrdProbe ProbeDrd(const std::filesystem::path& path);
  enum class Trust { kWholeFile, kCheckpoint };

  DrdOpenResult OpenAs(const std::filesystem::path& path, Trust trust);
  bool ValidateHead();
  bool IsConsistentCheckpoint();
  bool FrameOffset(std::uint32_t frame, std::uint64_t& offset);
  bool SkipFrames(std::uint64_t& offset, std::uint32_t frames);
  bool DecodeFrame(std::uint64_t& offset, bool followReferences);
  std::uint32_t DecodeRecord(std::uint64_t offset, int u, bool followReference);
  std::uint32_t DecodeLevels(DrdFileWindow& window, std::uint64_t offset, std::uint16_t head, int u);
  bool FollowReference(std::uint64_t target, int u);
  void LoseTrack();
  void CopyOut(std::span<DrdUniverse> universes) const;

  int fd_ = -1;
  std::uint64_t realSize_ = 0;
  DrdHeader header_;
  char variantDigit_ = 0;
  std::array<std::uint32_t, kDrdBlockIndexEntries> blockIndex_{};
  int universeCount_ = 0;
  std::uint64_t firstFrame_ = 0;  // where the frame area starts

  std::uint32_t frameCounter_ = 0;
  std::uint64_t position_ = 0;  // where frame frameCounter_ starts, when positionKnown_
  bool positionKnown_ = false;

  std::array<DrdUniverse, kDrdMaxUniverses> levels_{};
  std::array<bool, kDrdMaxUniverses> known_{};
  std::array<std::uint8_t, kDrdMaxHeadCodedLength>
      coded_{};  // the longest coded body a head word can announce
  // Separate buffers for the frames read in order, the frame table and the records references point
  // back to, so that none of them pushes another's bytes out on every frame.
  DrdFileWindow frames_;
  DrdFileWindow table_;
  DrdFileWindow referenced_;
};

// Tells a cut recording apart from a damaged file. A cut recording's head is exactly what the
// writer's checkpoint writes (frame count a multiple of 200, one block-index entry per 200 frames,
// the standard layout and reserved fields), its size field is smaller than the file, and the records
// of its last block, walked by their lengths, end exactly at that size (in the new format, at the
// frame-table entries too).
DrdProbe ProbeDrd(const std::filesystem::path& path);

// Cuts a cut recording back to its last checkpoint (clearing any frame-table entries past it), after
// which Open gives kOk. Succeeds without change on a file that opens already; fails, changing
// nothing, on any other file and on a file a writer still holds. Holds the write lock itself while
// it cuts, so no recorder starts into the file meanwhile.
Status RepairDrd(const std::filesystem::path& path);

}  // namespace tavir
