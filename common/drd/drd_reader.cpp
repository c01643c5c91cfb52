#include "common/drd/drd_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "common/drd/drd_write_lock.h"

namespace tavir {
namespace {

// Holds the longest frame (16 plain universes, 8224 bytes) several times over, so sequential
// reading refills it every few frames.
constexpr std::size_t kFrameWindowSize = 32 * 1024;
// 256 frame-table entries: the play tick reads one entry per frame.
constexpr std::size_t kTableWindowSize = 1024;
// A few records: those that unchanged universes refer to usually lie side by side in one frame.
constexpr std::size_t kReferencedWindowSize = 4 * 1024;

// Closes a descriptor on every early return.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string SystemError(std::string_view what, const std::filesystem::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

}  // namespace

DrdReader::DrdReader()
    : frames_(kFrameWindowSize), table_(kTableWindowSize), referenced_(kReferencedWindowSize) {}

DrdReader::~DrdReader() {
  Close();
}

void DrdReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  realSize_ = 0;
  header_ = DrdHeader{};
  universeCount_ = 0;
  firstFrame_ = 0;
  frameCounter_ = 0;
  position_ = 0;
  positionKnown_ = false;
  known_.fill(false);
  frames_.Detach();
  table_.Detach();
  referenced_.Detach();
}

DrdOpenResult DrdReader::Open(const std::filesystem::path& path) {
  return OpenAs(path, Trust::kWholeFile);
}

DrdOpenResult DrdReader::OpenAs(const std::filesystem::path& path, Trust trust) {
  Close();
  // Non-blocking so that a FIFO by the name of a recording is refused instead of waited on.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return DrdOpenResult::kCannotOpen;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return DrdOpenResult::kCannotOpen;
  realSize_ = static_cast<std::uint64_t>(st.st_size);

  // Magic, header and block index are read whole: 2924 bytes whatever the file says.
  std::array<std::uint8_t, kDrdHeadSize> head{};
  DrdFileWindow headWindow(0);
  headWindow.Attach(fd.get(), realSize_);
  if (!headWindow.Read(0, head)) return DrdOpenResult::kNotDrd;
  if (std::memcmp(head.data(), kDrdMagicPrefix, kDrdMagicComparedSize) != 0) return DrdOpenResult::kNotDrd;
  variantDigit_ = static_cast<char>(head[kDrdMagicComparedSize]);
  ByteReader in(head);
  in.Skip(kDrdMagicSize);
  ReadDrdHeader(in, header_);
  for (std::uint32_t& entry : blockIndex_) in.ReadU32(entry);

  // A cut recording is read as if the file ended where its last checkpoint says.
  const bool sizeFits =
      trust == Trust::kWholeFile ? header_.fileSize == realSize_ : header_.fileSize < realSize_;
  if (!sizeFits || !ValidateHead()) {
    header_ = DrdHeader{};
    universeCount_ = 0;
    return DrdOpenResult::kNotDrd;
  }
  fd_ = fd.release();
  frames_.Attach(fd_, header_.fileSize);
  table_.Attach(fd_, header_.fileSize);
  referenced_.Attach(fd_, header_.fileSize);
  Rewind();
  return DrdOpenResult::kOk;
}

bool DrdReader::ValidateHead() {
  const DrdHeader& h = header_;
  universeCount_ = h.frameSize / kDrdChannels;
  if (universeCount_ < 1 || universeCount_ > kDrdMaxUniverses) return false;
  // Times are frame counts times the period; a period of 0 has no frame rate to play at.
  if (h.framePeriodMs == 0) return false;
  if (h.frameTableOffset != 0 && h.frameTableOffset != kDrdFrameTableOffset) return false;
  firstFrame_ = h.frameTableOffset != 0 ? kDrdNewFirstFrame : kDrdOldFirstFrame;
  const std::uint64_t size = h.fileSize;
  if (size < firstFrame_) return false;

  // Every frame holds at least one record of the shortest kind per universe.
  if (h.frameCount > kDrdFrameCapacity) return false;
  if (std::uint64_t{h.frameCount} * universeCount_ * kDrdShortestRecordLength > size - firstFrame_) {
    return false;
  }

  // Every frame must be reachable from the block index, and every entry in use must point into the
  // frame area.
  const std::uint32_t blocksNeeded = (h.frameCount + kDrdFramesPerBlock - 1) / kDrdFramesPerBlock;
  if (h.blockEntriesInUse > kDrdBlockIndexEntries || h.blockEntriesInUse < blocksNeeded) return false;
  for (std::uint32_t k = 0; k < h.blockEntriesInUse; ++k) {
    if (blockIndex_[k] < firstFrame_ || blockIndex_[k] >= size) return false;
  }
  return true;
}

void DrdReader::Rewind() {
  frameCounter_ = 0;
  position_ = header_.frameCount > 0 ? blockIndex_[0] : firstFrame_;
  positionKnown_ = true;
  known_.fill(false);
}

void DrdReader::LoseTrack() {
  positionKnown_ = false;
  known_.fill(false);
}

void DrdReader::CopyOut(std::span<DrdUniverse> universes) const {
  const std::size_t count = std::min(universes.size(), static_cast<std::size_t>(universeCount_));
  std::copy_n(levels_.begin(), count, universes.begin());
}

bool DrdReader::FrameOffset(std::uint32_t frame, std::uint64_t& offset) {
  std::uint32_t entry = 0;
  if (!table_.ReadU32(kDrdFrameTableOffset + std::uint64_t{4} * frame, entry)) return false;
  if (entry < firstFrame_ || entry >= header_.fileSize) return false;
  offset = entry;
  return true;
}

DrdReadResult DrdReader::ReadNextFrame(std::span<DrdUniverse> universes) {
  if (!IsOpen()) return DrdReadResult::kNotOpen;
  if (frameCounter_ >= header_.frameCount) return DrdReadResult::kEnd;
  const std::uint32_t n = frameCounter_++;

  std::uint64_t offset = position_;
  bool located = positionKnown_;
  if (HasFrameTable()) {
    located = FrameOffset(n, offset);
  } else if (n % kDrdFramesPerBlock == 0) {
    offset = blockIndex_[n / kDrdFramesPerBlock];
    located = true;
  }
  // Without a frame table a damaged frame hides where the next one starts until the next block.
  if (!located || !DecodeFrame(offset, false)) {
    LoseTrack();
    return DrdReadResult::kDamaged;
  }
  position_ = offset;
  positionKnown_ = true;
  CopyOut(universes);
  return DrdReadResult::kOk;
}

DrdReadResult DrdReader::SeekFrame(std::uint32_t frame, std::span<DrdUniverse> universes) {
  return Seek(frame, false, universes);
}

DrdReadResult DrdReader::SeekTime(std::uint64_t timeMs, std::span<DrdUniverse> universes) {
  return Seek(timeMs, true, universes);
}

DrdReadResult DrdReader::Seek(std::uint64_t value, bool isTime, std::span<DrdUniverse> universes) {
  if (!IsOpen()) return DrdReadResult::kNotOpen;
  const std::uint32_t frames = header_.frameCount;
  if (frames == 0) return DrdReadResult::kEnd;
  const std::uint64_t target = isTime ? value / header_.framePeriodMs : value;
  const auto c = static_cast<std::uint32_t>(std::min<std::uint64_t>(target, frames - 1));
  frameCounter_ = c;

  std::uint64_t offset = 0;
  bool located = false;
  if (HasFrameTable()) {
    located = FrameOffset(c, offset);
  } else {
    offset = blockIndex_[c / kDrdFramesPerBlock];
    located = SkipFrames(offset, c % kDrdFramesPerBlock);
  }
  const std::uint64_t start = offset;
  if (!located || !DecodeFrame(offset, true)) {
    LoseTrack();
    return DrdReadResult::kDamaged;
  }
  // The next play tick reads this frame again.
  position_ = start;
  positionKnown_ = true;
  CopyOut(universes);
  return DrdReadResult::kOk;
}

bool DrdReader::SkipFrames(std::uint64_t& offset, std::uint32_t frames) {
  const std::uint32_t records = frames * static_cast<std::uint32_t>(universeCount_);
  for (std::uint32_t r = 0; r < records; ++r) {
    std::uint16_t head = 0;
    if (!frames_.ReadU16(offset, head)) return false;
    const std::uint32_t length = DrdRecordLength(head);
    if (length == 0) return false;
    offset += length;
  }
  return true;
}

bool DrdReader::DecodeFrame(std::uint64_t& offset, bool followReferences) {
  for (int u = 0; u < universeCount_; ++u) {
    const std::uint32_t length = DecodeRecord(offset, u, followReferences || !known_[u]);
    if (length == 0) return false;
    offset += length;
  }
  return true;
}

std::uint32_t DrdReader::DecodeRecord(std::uint64_t offset, int u, bool followReference) {
  std::uint16_t head = 0;
  if (!frames_.ReadU16(offset, head)) return 0;
  if (head & kDrdCarriesLevels) return DecodeLevels(frames_, offset, head, u);
  std::uint32_t target = 0;
  if (!frames_.ReadU32(offset + 2, target)) return 0;
  if (followReference && !FollowReference(target, u)) return 0;
  return kDrdReferenceRecordLength;
}

bool DrdReader::FollowReference(std::uint64_t target, int u) {
  // One reference and at most one further: a third (or a loop) is a damaged file.
  for (int hop = 0; hop < 2; ++hop) {
    if (target < firstFrame_) return false;
    std::uint16_t head = 0;
    if (!referenced_.ReadU16(target, head)) return false;
    if (head & kDrdCarriesLevels) return DecodeLevels(referenced_, target, head, u) != 0;
    std::uint32_t next = 0;
    if (!referenced_.ReadU32(target + 2, next)) return false;
    target = next;
  }
  return false;
}

std::uint32_t DrdReader::DecodeLevels(DrdFileWindow& window, std::uint64_t offset, std::uint16_t head,
                                      int u) {
  DrdUniverse& levels = levels_[u];
  const std::uint32_t length = DrdRecordLength(head);
  if (length == 0) return 0;
  if (head & kDrdUniformBit) {
    std::uint8_t level = 0;
    if (!window.Read(offset + 2, std::span<std::uint8_t>(&level, 1))) return 0;
    levels.fill(level);
  } else if (head & kDrdCodedBit) {
    const std::span<std::uint8_t> body(coded_.data(), length - 2);
    if (!window.Read(offset + 2, body)) return 0;
    // Pairs fill the channels in order; one that would pass channel 512 ends the universe there.
    std::size_t channel = 0;
    for (std::size_t i = 0; i + 1 < body.size() && channel < kDrdChannels; i += 2) {
      const std::size_t count = std::min<std::size_t>(body[i + 1], kDrdChannels - channel);
      std::fill_n(levels.begin() + static_cast<std::ptrdiff_t>(channel), count, body[i]);
      channel += count;
    }
  } else {
    if (!window.Read(offset + 2, levels)) return 0;
  }
  known_[u] = true;
  return length;
}

bool DrdReader::IsConsistentCheckpoint() {
  const DrdHeader& h = header_;
  const bool newFormat = h.frameTableOffset != 0;
  if (h.frameCount % kDrdFramesPerBlock != 0 || h.blockEntriesInUse != h.frameCount / kDrdFramesPerBlock) {
    return false;
  }
  if (h.frameSize % kDrdChannels != 0 || h.framesPerBlock != kDrdFramesPerBlock || h.reserved14 != 0 ||
      h.blockIndexOffset != kDrdBlockIndexOffset || h.reserved30 != 0 || h.reserved31 != 0) {
    return false;
  }
  if (h.frameTableCapacity != (newFormat ? kDrdFrameCapacity : 0)) return false;
  if (variantDigit_ < '0' || variantDigit_ > '9') return false;
  if ((universeCount_ == 1) != (variantDigit_ == kDrdSingleUniverseVariant)) return false;
  for (std::size_t k = h.blockEntriesInUse; k < kDrdBlockIndexEntries; ++k) {
    if (blockIndex_[k] != 0) return false;
  }
  if (h.frameCount == 0) return h.fileSize == firstFrame_;
  if (blockIndex_[0] != firstFrame_) return false;
  for (std::uint32_t k = 1; k < h.blockEntriesInUse; ++k) {
    if (blockIndex_[k] <= blockIndex_[k - 1]) return false;
  }

  // The last block, walked record by record, must end exactly where the checkpoint says.
  std::uint64_t offset = blockIndex_[h.blockEntriesInUse - 1];
  const std::uint32_t firstOfBlock = h.frameCount - kDrdFramesPerBlock;
  for (std::uint32_t n = firstOfBlock; n < h.frameCount; ++n) {
    std::uint64_t listed = 0;
    if (newFormat && (!FrameOffset(n, listed) || listed != offset)) return false;
    for (int u = 0; u < universeCount_; ++u) {
      std::uint16_t head = 0;
      if (!frames_.ReadU16(offset, head)) return false;
      const std::uint32_t length = DrdRecordLength(head);
      if (length == 0) return false;
      offset += length;
    }
  }
  return offset == h.fileSize;
}

DrdProbe ProbeDrd(const std::filesystem::path& path) {
  DrdProbe probe;
  probe.beingWritten = IsDrdBeingWritten(path);
  DrdReader reader;
  const DrdOpenResult whole = reader.OpenAs(path, DrdReader::Trust::kWholeFile);
  if (whole == DrdOpenResult::kCannotOpen) return probe;
  if (whole == DrdOpenResult::kOk) {
    probe.result = DrdProbeResult::kOk;
    probe.frameCount = reader.FrameCount();
    probe.validSize = probe.fileSize = reader.realSize_;
    probe.hasFrameTable = reader.HasFrameTable();
    return probe;
  }
  probe.result = DrdProbeResult::kNotDrd;
  probe.fileSize = reader.realSize_;
  if (reader.OpenAs(path, DrdReader::Trust::kCheckpoint) == DrdOpenResult::kOk) {
    if (reader.IsConsistentCheckpoint()) {
      probe.result = DrdProbeResult::kCutRecording;
      probe.frameCount = reader.FrameCount();
      probe.validSize = reader.header_.fileSize;
      probe.hasFrameTable = reader.HasFrameTable();
    }
  }
  return probe;
}

namespace {

// Why `probe` cannot be repaired; nothing for a cut recording.
std::optional<Status> RefuseRepair(const DrdProbe& probe, const std::filesystem::path& path) {
  if (probe.result == DrdProbeResult::kOk) return Status::Ok();
  if (probe.result == DrdProbeResult::kCannotOpen) return Error{"cannot open " + path.string()};
  if (probe.beingWritten) return Error{path.string() + ": " + std::string(kDrdBeingWrittenText)};
  if (probe.result == DrdProbeResult::kNotDrd) {
    return Error{"not a recording cut short, cannot repair " + path.string()};
  }
  return std::nullopt;
}

}  // namespace

Status RepairDrd(const std::filesystem::path& path) {
  if (auto refused = RefuseRepair(ProbeDrd(path), path)) return *refused;
  Descriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Error{SystemError("cannot open", path, errno)};
  if (LockDrdForWriting(fd.get()) == DrdWriteLock::kBusy) {
    return Error{path.string() + ": " + std::string(kDrdBeingWrittenText)};
  }
  // Again under the lock: a writer may have started or finished since the first look. The lock seen
  // now is this repair's own.
  DrdProbe probe = ProbeDrd(path);
  probe.beingWritten = false;
  if (auto refused = RefuseRepair(probe, path)) return *refused;

  // Frame-table entries past the checkpoint point into the tail; a finished file has 0 there.
  if (probe.hasFrameTable) {
    std::array<std::uint8_t, 4096> chunk{};
    const std::uint64_t tableEnd = kDrdNewFirstFrame;
    for (std::uint64_t at = kDrdFrameTableOffset + std::uint64_t{4} * probe.frameCount; at < tableEnd;
         at += chunk.size()) {
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), tableEnd - at));
      const ssize_t got = ::pread(fd.get(), chunk.data(), size, static_cast<off_t>(at));
      if (got != static_cast<ssize_t>(size)) return Error{SystemError("cannot read", path, errno)};
      if (std::all_of(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(size),
                      [](std::uint8_t b) { return b == 0; })) {
        continue;
      }
      std::fill_n(chunk.begin(), size, std::uint8_t{0});
      if (::pwrite(fd.get(), chunk.data(), size, static_cast<off_t>(at)) != static_cast<ssize_t>(size)) {
        return Error{SystemError("cannot write", path, errno)};
      }
    }
  }
  if (::ftruncate(fd.get(), static_cast<off_t>(probe.validSize)) != 0) {
    return Error{SystemError("cannot cut", path, errno)};
  }
  if (::fsync(fd.get()) != 0) return Error{SystemError("cannot write", path, errno)};
  return Status::Ok();
}

}  // namespace tavir
