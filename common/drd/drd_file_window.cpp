#include "common/drd/drd_file_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavir {

void DrdFileWindow::Attach(int fd, std::uint64_t limit) {
  fd_ = fd;
  limit_ = limit;
  start_ = 0;
  held_ = 0;
}

bool DrdFileWindow::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0 || offset > limit_ || out.size() > limit_ - offset) return false;
  if (offset >= start_ && offset - start_ + out.size() <= held_) {
    std::memcpy(out.data(), buffer_.data() + (offset - start_), out.size());
    return true;
  }
  if (out.size() > buffer_.size()) return Fill(offset, out.data(), out.size());
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), limit_ - offset));
  held_ = 0;
  if (!Fill(offset, buffer_.data(), size)) return false;
  start_ = offset;
  held_ = size;
  std::memcpy(out.data(), buffer_.data(), out.size());
  return true;
}

bool DrdFileWindow::ReadU16(std::uint64_t offset, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (!Read(offset, bytes)) return false;
  value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool DrdFileWindow::ReadU32(std::uint64_t offset, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!Read(offset, bytes)) return false;
  value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
          (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return true;
}

bool DrdFileWindow::Fill(std::uint64_t offset, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank under the reader ends like a damaged one.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tavir
