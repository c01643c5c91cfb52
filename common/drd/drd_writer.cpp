#include "common/drd/drd_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/drd/drd_write_lock.h"

namespace tavir {
namespace {

// Large enough that a frame of 16 plain universes (8224 bytes) rarely splits across two writes.
constexpr std::size_t kStreamBufferSize = 64 * 1024;
constexpr std::size_t kLongestRecord = 2 + kDrdMaxCodedLength;

}  // namespace

DrdWriter::DrdWriter(char variantDigit) : variantDigit_(variantDigit) {}

DrdWriter::~DrdWriter() {
  if (file_) (void)Finish();
}

Status DrdWriter::Start(const std::filesystem::path& path, std::uint16_t framePeriodMs, int universeCount,
                        bool newFormat) {
  if (file_) return Error{"a recording is already open: " + path_.string()};
  if (framePeriodMs == 0) return Error{"the frame period must be at least 1 ms"};
  if (universeCount < 1 || universeCount > kDrdMaxUniverses) {
    return Error{"cannot record " + std::to_string(universeCount) + " universes (1 to 16)"};
  }

  path_ = path;
  error_.clear();
  failed_ = false;
  // Locked before it is emptied: a file another recorder is still writing is left alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Error{"cannot create " + path.string() + ": " + std::strerror(errno)};
  if (LockDrdForWriting(fd) == DrdWriteLock::kBusy) {
    ::close(fd);
    return Error{"cannot create " + path.string() + ": another recording is being written into it"};
  }
  std::FILE* raw = ::ftruncate(fd, 0) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (raw == nullptr) {
    const int err = errno;
    ::close(fd);
    return Error{"cannot create " + path.string() + ": " + std::strerror(err)};
  }
  // The stream owns the descriptor, and the lock lasts until Finish closes it.
  file_.reset(raw);
  streamBuffer_.resize(kStreamBufferSize);
  std::setvbuf(raw, streamBuffer_.data(), _IOFBF, streamBuffer_.size());
  frameBytes_.reserve(kDrdMaxUniverses * kLongestRecord);
  headBytes_.reserve(kDrdHeadSize);

  universeCount_ = universeCount;
  framePeriodMs_ = framePeriodMs;
  newFormat_ = newFormat;
  frameCount_ = 0;
  blockEntries_ = 0;
  writeOffset_ = newFormat ? kDrdNewFirstFrame : kDrdOldFirstFrame;
  blockIndex_.fill(0);
  pendingTable_.fill(0);
  lastDataRecord_.fill(0);
  runCount_.fill(0);

  // The empty frame table, then the head of an empty recording, so that the file is valid from the
  // start; Finish rewrites the head.
  bool written = true;
  if (newFormat) {
    static constexpr std::array<std::uint8_t, 2880> kZeros{};
    written = std::fseek(raw, kDrdFrameTableOffset, SEEK_SET) == 0 || Fail("cannot seek in");
    for (std::size_t done = 0; written && done < 4 * kDrdFrameCapacity; done += kZeros.size()) {
      written = std::fwrite(kZeros.data(), 1, kZeros.size(), raw) == kZeros.size() || Fail("cannot write");
    }
  }
  written = written && WriteCheckpoint(0);
  if (!written) {
    file_.reset();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return Error{error_};
  }
  return Status::Ok();
}

DrdWriteResult DrdWriter::WriteFrame(std::span<const DrdUniverse> universes) {
  std::array<const std::uint8_t*, kDrdMaxUniverses> levels{};
  for (std::size_t u = 0; u < universes.size() && u < levels.size(); ++u) levels[u] = universes[u].data();
  if (universes.size() < static_cast<std::size_t>(universeCount_)) {
    error_ = "a frame needs " + std::to_string(universeCount_) + " universes";
    return DrdWriteResult::kError;
  }
  return WriteFrameFrom(levels);
}

DrdWriteResult DrdWriter::WriteFrame(std::span<const std::uint8_t* const> universes) {
  std::array<const std::uint8_t*, kDrdMaxUniverses> levels{};
  for (std::size_t u = 0; u < universes.size() && u < levels.size(); ++u) levels[u] = universes[u];
  for (int u = 0; u < universeCount_; ++u) {
    if (levels[u] == nullptr) {
      error_ = "a frame needs " + std::to_string(universeCount_) + " universes";
      return DrdWriteResult::kError;
    }
  }
  return WriteFrameFrom(levels);
}

DrdWriteResult DrdWriter::WriteFrameFrom(const std::array<const std::uint8_t*, kDrdMaxUniverses>& levels) {
  if (!file_) {
    error_ = "no recording is open";
    return DrdWriteResult::kError;
  }
  if (failed_) return DrdWriteResult::kError;
  if (IsFull()) return DrdWriteResult::kFull;

  const std::uint32_t n = frameCount_;
  if (n % kDrdFramesPerBlock == 0) {
    if (n > 0 && !WriteCheckpoint(kDrdFramesPerBlock)) return DrdWriteResult::kError;
    blockIndex_[blockEntries_++] = writeOffset_;
  }
  if (newFormat_) pendingTable_[n % kDrdFramesPerBlock] = writeOffset_;

  frameBytes_.clear();
  for (int u = 0; u < universeCount_; ++u) {
    EncodeUniverse(u, std::span<const std::uint8_t, kDrdChannels>(levels[u], kDrdChannels), n == 0);
  }
  if (std::fwrite(frameBytes_.data(), 1, frameBytes_.size(), file_.get()) != frameBytes_.size()) {
    Fail("cannot write");
    return DrdWriteResult::kError;
  }
  writeOffset_ += static_cast<std::uint32_t>(frameBytes_.size());
  frameCount_ = n + 1;
  return DrdWriteResult::kOk;
}

void DrdWriter::EncodeUniverse(int u, std::span<const std::uint8_t, kDrdChannels> levels, bool firstFrame) {
  DrdUniverse& previous = previous_[u];
  const bool changed = std::memcmp(previous.data(), levels.data(), kDrdChannels) != 0;
  if (changed) std::memcpy(previous.data(), levels.data(), kDrdChannels);
  // Unchanged levels keep the run count they had; the first frame has none yet.
  if (changed || firstFrame) runCount_[u] = DrdRunCount(levels);
  const int runs = runCount_[u];
  const bool uniform = runs == static_cast<int>(kDrdChannels);
  const auto count = static_cast<std::uint16_t>(runs);

  ByteWriter out(frameBytes_);
  if (!changed && !firstFrame) {
    // Readers ignore the low bits of a reference; they carry the frame's run count all the same.
    out.PutU16(static_cast<std::uint16_t>((uniform ? kDrdUniformBit : 0) | count));
    out.PutU32(lastDataRecord_[u]);
    return;
  }
  // The first frame always carries every universe so a reader can start there.
  lastDataRecord_[u] = writeOffset_ + static_cast<std::uint32_t>(frameBytes_.size());
  const int threshold = firstFrame ? kDrdFirstFrameCodedThreshold : kDrdCodedThreshold;
  if (uniform) {
    out.PutU16(static_cast<std::uint16_t>(kDrdCarriesLevels | kDrdUniformBit | count));
    out.PutU8(levels[0]);
    return;
  }
  if (runs > threshold) {
    const std::size_t length = DrdRunLengthCode(levels, coded_);
    // Above the thresholds at most 258 runs remain, so the length always fits the head word.
    if (length <= kDrdMaxHeadCodedLength) {
      out.PutU16(static_cast<std::uint16_t>(kDrdCarriesLevels | kDrdCodedBit | length));
      out.PutBytes(std::span<const std::uint8_t>(coded_.data(), length));
      return;
    }
  }
  out.PutU16(static_cast<std::uint16_t>(kDrdCarriesLevels | kDrdPlainBit | count));
  out.PutBytes(levels);
}

bool DrdWriter::WriteCheckpoint(std::uint32_t pendingTableEntries) {
  std::FILE* file = file_.get();
  // Frames first, then the frame table, the header last: whatever the header announces is already
  // with the operating system when it is written.
  if (std::fflush(file) != 0) return Fail("cannot write");

  if (newFormat_ && pendingTableEntries > 0) {
    frameBytes_.clear();
    ByteWriter table(frameBytes_);
    for (std::uint32_t i = 0; i < pendingTableEntries; ++i) table.PutU32(pendingTable_[i]);
    const std::uint32_t firstFrame = (blockEntries_ - 1) * kDrdFramesPerBlock;
    if (!WriteAt(static_cast<long>(kDrdFrameTableOffset + 4 * firstFrame), frameBytes_)) return false;
  }

  headBytes_.clear();
  ByteWriter head(headBytes_);
  for (std::size_t i = 0; i < kDrdMagicComparedSize; ++i)
    head.PutU8(static_cast<std::uint8_t>(kDrdMagicPrefix[i]));
  head.PutU8(static_cast<std::uint8_t>(universeCount_ == 1 ? kDrdSingleUniverseVariant : variantDigit_));
  DrdHeader header;
  header.frameSize = static_cast<std::uint16_t>(universeCount_ * kDrdChannels);
  header.framePeriodMs = framePeriodMs_;
  header.blockEntriesInUse = blockEntries_;
  header.frameCount = frameCount_;
  header.framesPerBlock = kDrdFramesPerBlock;
  header.frameTableOffset = newFormat_ ? kDrdFrameTableOffset : 0;
  header.blockIndexOffset = kDrdBlockIndexOffset;
  header.fileSize = writeOffset_;
  header.frameTableCapacity = newFormat_ ? kDrdFrameCapacity : 0;
  WriteDrdHeader(head, header);
  for (std::uint32_t entry : blockIndex_) head.PutU32(entry);
  if (!WriteAt(0, headBytes_)) return false;

  if (std::fseek(file, static_cast<long>(writeOffset_), SEEK_SET) != 0) return Fail("cannot seek in");
  if (std::fflush(file) != 0) return Fail("cannot write");
  return true;
}

bool DrdWriter::WriteAt(long offset, std::span<const std::uint8_t> bytes) {
  if (std::fseek(file_.get(), offset, SEEK_SET) != 0) return Fail("cannot seek in");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return Fail("cannot write");
  return true;
}

bool DrdWriter::Fail(std::string_view what) {
  const int err = errno;
  if (!failed_) error_ = std::string(what) + " " + path_.string() + ": " + std::strerror(err);
  failed_ = true;
  return false;
}

Status DrdWriter::Finish() {
  if (!file_) return Status::Ok();
  bool written = !failed_;
  if (written) {
    const std::uint32_t lastBlockFrames =
        frameCount_ == 0 ? 0 : frameCount_ - (blockEntries_ - 1) * kDrdFramesPerBlock;
    written = WriteCheckpoint(lastBlockFrames);
  }
  std::FILE* file = file_.release();
  if (std::fclose(file) != 0 && written) written = Fail("cannot write");
  if (!written) return Error{error_};
  return Status::Ok();
}

}  // namespace tavir
