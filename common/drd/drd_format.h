#pragma once

// Layout of the recorded-program file (".drd"): a 12-byte magic, a 32-byte header, a 720-entry block
// index, in the new format a 144000-entry frame table, then the frames. All integers little-endian,
// all offsets from the start of the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/byte_io.h"

namespace tavir {

inline constexpr std::size_t kDrdChannels = 512;
inline constexpr int kDrdMaxUniverses = 16;
using DrdUniverse = std::array<std::uint8_t, kDrdChannels>;

// Readers compare the first 11 bytes only; byte 11 tells the writer and the universe count.
inline constexpr char kDrdMagicPrefix[] = "TAVIR-REC 1";
inline constexpr std::size_t kDrdMagicComparedSize = 11;
inline constexpr std::size_t kDrdMagicSize = 12;
inline constexpr char kDrdConsoleVariant = '2';
inline constexpr char kDrdCompatVariant = '1';
// Replaces the variant digit of any writer when exactly one universe was recorded.
inline constexpr char kDrdSingleUniverseVariant = '0';

inline constexpr std::uint32_t kDrdHeaderOffset = 12;
inline constexpr std::size_t kDrdHeaderSize = 32;
inline constexpr std::uint32_t kDrdBlockIndexOffset = 44;
inline constexpr std::size_t kDrdBlockIndexEntries = 720;
inline constexpr std::uint32_t kDrdFramesPerBlock = 200;
inline constexpr std::uint32_t kDrdFrameTableOffset = 2924;
inline constexpr std::uint32_t kDrdFrameCapacity = 144000;  // 720 blocks of 200 frames
inline constexpr std::uint32_t kDrdOldFirstFrame = kDrdFrameTableOffset;
inline constexpr std::uint32_t kDrdNewFirstFrame = kDrdFrameTableOffset + 4 * kDrdFrameCapacity;  // 578924
// Magic, header and block index: what every reader reads whole before anything else.
inline constexpr std::size_t kDrdHeadSize = kDrdFrameTableOffset;

// Head word of a universe record.
inline constexpr std::uint16_t kDrdCarriesLevels = 0x8000;
inline constexpr std::uint16_t kDrdUniformBit = 0x4000;
inline constexpr std::uint16_t kDrdCodedBit = 0x2000;
inline constexpr std::uint16_t kDrdPlainBit = 0x1000;
inline constexpr std::uint16_t kDrdCountMask = 0x03FF;

inline constexpr std::uint32_t kDrdUniformRecordLength = 3;
inline constexpr std::uint32_t kDrdReferenceRecordLength = 6;
inline constexpr std::uint32_t kDrdPlainRecordLength = 2 + kDrdChannels;
// The shortest record any writer can produce; bounds how many frames a file of a given size holds.
inline constexpr std::uint32_t kDrdShortestRecordLength = kDrdUniformRecordLength;

// Above these run counts a universe is run-length coded; the first frame codes earlier because it
// has no references to save space with.
inline constexpr int kDrdCodedThreshold = 300;
inline constexpr int kDrdFirstFrameCodedThreshold = 256;

// Every pair covers at least one channel, so no coding of 512 levels is longer than this.
inline constexpr std::size_t kDrdMaxCodedLength = 2 * kDrdChannels;
// The longest coded length the head word can carry (bits 0-9).
inline constexpr std::size_t kDrdMaxHeadCodedLength = kDrdCountMask;
inline constexpr std::uint8_t kDrdMaxRun = 255;

// The 32 bytes at offset 12, field by field in file order.
struct DrdHeader {
  std::uint16_t frameSize = 0;  // universe count x 512
  std::uint16_t framePeriodMs = 0;
  std::uint32_t blockEntriesInUse = 0;
  std::uint32_t frameCount = 0;
  std::uint16_t framesPerBlock = 0;
  std::uint16_t reserved14 = 0;
  std::uint16_t frameTableOffset = 0;  // 0 in the old format
  std::uint32_t blockIndexOffset = 0;
  std::uint32_t fileSize = 0;
  std::uint32_t frameTableCapacity = 0;  // 0 in the old format
  std::uint8_t reserved30 = 0;
  std::uint8_t reserved31 = 0;

  bool operator==(const DrdHeader&) const = default;
};

void WriteDrdHeader(ByteWriter& out, const DrdHeader& header);
// Reads 32 header bytes; false when fewer are left.
bool ReadDrdHeader(ByteReader& in, DrdHeader& header);

// The number of channels whose level equals the level of the channel before, channel 1 counting
// itself: 1 to 512, and 512 exactly when the universe is uniform.
int DrdRunCount(std::span<const std::uint8_t, kDrdChannels> levels);

// Codes 512 levels as (level, count) pairs, a run closing when the level changes or when it has
// reached 255 channels. Returns the number of bytes written to `out`.
std::size_t DrdRunLengthCode(std::span<const std::uint8_t, kDrdChannels> levels,
                             std::span<std::uint8_t, kDrdMaxCodedLength> out);

// The full length of the record that starts with `head`, or 0 when the head word announces a coded
// record of length 0 or 1, which no writer produces.
std::uint32_t DrdRecordLength(std::uint16_t head);

}  // namespace tavir
