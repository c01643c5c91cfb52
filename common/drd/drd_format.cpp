#include "common/drd/drd_format.h"

namespace tavir {

void WriteDrdHeader(ByteWriter& out, const DrdHeader& header) {
  out.PutU16(header.frameSize);
  out.PutU16(header.framePeriodMs);
  out.PutU32(header.blockEntriesInUse);
  out.PutU32(header.frameCount);
  out.PutU16(header.framesPerBlock);
  out.PutU16(header.reserved14);
  out.PutU16(header.frameTableOffset);
  out.PutU32(header.blockIndexOffset);
  out.PutU32(header.fileSize);
  out.PutU32(header.frameTableCapacity);
  out.PutU8(header.reserved30);
  out.PutU8(header.reserved31);
}

bool ReadDrdHeader(ByteReader& in, DrdHeader& header) {
  if (in.Remaining() < kDrdHeaderSize) return false;
  DrdHeader h;
  in.ReadU16(h.frameSize);
  in.ReadU16(h.framePeriodMs);
  in.ReadU32(h.blockEntriesInUse);
  in.ReadU32(h.frameCount);
  in.ReadU16(h.framesPerBlock);
  in.ReadU16(h.reserved14);
  in.ReadU16(h.frameTableOffset);
  in.ReadU32(h.blockIndexOffset);
  in.ReadU32(h.fileSize);
  in.ReadU32(h.frameTableCapacity);
  in.ReadU8(h.reserved30);
  in.ReadU8(h.reserved31);
  header = h;
  return true;
}

int DrdRunCount(std::span<const std::uint8_t, kDrdChannels> levels) {
  int count = 1;
  for (std::size_t c = 1; c < kDrdChannels; ++c) count += levels[c] == levels[c - 1] ? 1 : 0;
  return count;
}

std::size_t DrdRunLengthCode(std::span<const std::uint8_t, kDrdChannels> levels,
                             std::span<std::uint8_t, kDrdMaxCodedLength> out) {
  std::size_t length = 0;
  std::uint8_t current = levels[0];
  std::uint8_t count = 1;
  auto emit = [&] {
    out[length++] = current;
    out[length++] = count;
  };
  for (std::size_t c = 1; c < kDrdChannels; ++c) {
    if (levels[c] == current) {
      // A full run is closed at once; the next equal channel opens a new one.
      if (count == kDrdMaxRun) {
        emit();
        count = 1;
      } else {
        ++count;
      }
    } else {
      emit();
      current = levels[c];
      count = 1;
    }
  }
  emit();
  return length;
}

std::uint32_t DrdRecordLength(std::uint16_t head) {
  if ((head & kDrdCarriesLevels) == 0) return kDrdReferenceRecordLength;
  if (head & kDrdUniformBit) return kDrdUniformRecordLength;
  if (head & kDrdCodedBit) {
    const std::uint32_t coded = head & kDrdCountMask;
    return coded <= 1 ? 0 : 2 + coded;
  }
  return kDrdPlainRecordLength;
}

}  // namespace tavir
