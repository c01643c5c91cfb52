#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavir {

// Reads little-endian values from a byte span. Every read checks the remaining length first and
// fails (returns false, leaves the position) instead of reading past the end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - pos_; }

  bool Seek(std::size_t pos);
  bool Skip(std::size_t count);
  bool ReadU8(std::uint8_t& out);
  bool ReadU16(std::uint16_t& out);
  bool ReadU32(std::uint32_t& out);
  bool ReadBytes(std::span<std::uint8_t> out);
  // A view of the next `count` bytes, advancing past them; empty and unmoved when they are not there.
  bool View(std::size_t count, std::span<const std::uint8_t>& out);

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Appends little-endian values to a byte vector.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  std::size_t Position() const { return out_.size(); }
  void PutU8(std::uint8_t value) { out_.push_back(value); }
  void PutU16(std::uint16_t value);
  void PutU32(std::uint32_t value);
  void PutBytes(std::span<const std::uint8_t> bytes);
  // Overwrites a u32 written earlier (an offset table filled in once the records are placed).
  void PatchU32(std::size_t position, std::uint32_t value);

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace tavir
