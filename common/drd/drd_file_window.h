#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavir {

// Reads byte ranges of an open file through a fixed buffer. Every read is checked against a limit
// (the part of the file a reader trusts) before anything is read, so a hostile offset or length
// fails instead of reading past it; reads near each other are served from the buffer.
class DrdFileWindow {
 public:
  explicit DrdFileWindow(std::size_t capacity) : buffer_(capacity) {}

  // The file to read (not owned) and how much of it may be read; forgets what the buffer held.
  void Attach(int fd, std::uint64_t limit);
  void Detach() { Attach(-1, 0); }
  std::uint64_t Limit() const { return limit_; }

  // Fills `out` from `offset`; false when the range passes the limit or the file cannot be read.
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out);
  bool ReadU16(std::uint64_t offset, std::uint16_t& value);
  bool ReadU32(std::uint64_t offset, std::uint32_t& value);

 private:
  bool Fill(std::uint64_t offset, std::uint8_t* out, std::size_t size);

  int fd_ = -1;
  std::uint64_t limit_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;  // file offset of buffer_[0]
  std::size_t held_ = 0;     // bytes of the file the buffer holds
};

}  // namespace tavir
