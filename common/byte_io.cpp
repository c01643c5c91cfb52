#include "common/byte_io.h"

#include <algorithm>
#include <cassert>

namespace tavir {

bool ByteReader::Seek(std::size_t pos) {
  if (pos > data_.size()) return false;
  pos_ = pos;
  return true;
}

bool ByteReader::Skip(std::size_t count) {
  if (count > Remaining()) return false;
  pos_ += count;
  return true;
}

bool ByteReader::ReadU8(std::uint8_t& out) {
  if (Remaining() < 1) return false;
  out = data_[pos_++];
  return true;
}

bool ByteReader::ReadU16(std::uint16_t& out) {
  if (Remaining() < 2) return false;
  out = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

bool ByteReader::ReadU32(std::uint32_t& out) {
  if (Remaining() < 4) return false;
  out = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
        (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
  pos_ += 4;
  return true;
}

bool ByteReader::ReadBytes(std::span<std::uint8_t> out) {
  if (out.size() > Remaining()) return false;
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), out.size(), out.begin());
  pos_ += out.size();
  return true;
}

bool ByteReader::View(std::size_t count, std::span<const std::uint8_t>& out) {
  if (count > Remaining()) return false;
  out = data_.subspan(pos_, count);
  pos_ += count;
  return true;
}

void ByteWriter::PutU16(std::uint16_t value) {
  out_.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::PutU32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

void ByteWriter::PutBytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::PatchU32(std::size_t position, std::uint32_t value) {
  assert(position + 4 <= out_.size());
  for (int i = 0; i < 4; ++i) out_[position + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

}  // namespace tavir
