#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

struct zip;

namespace tavir {

// A zip archive read from memory. Every part is read with a limit on its uncompressed size, counted
// as it is inflated (the sizes a zip states are not trusted), so a zip bomb costs no more than the
// limit; the checksum is verified at a part's end, so a cut or damaged part is an error.
class ZipArchive {
 public:
  static Result<ZipArchive> Open(std::vector<std::uint8_t> bytes);
  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();

  bool Has(const std::string& name) const;
  // The uncompressed size the archive states for a part (0 when missing): a guide for progress only.
  std::uint64_t StatedSize(const std::string& name) const;
  // The whole part; an error when it is missing, damaged or larger than `maxBytes`.
  Result<std::string> ReadPart(const std::string& name, std::size_t maxBytes) const;
  // The part in pieces of at most a few kilobytes; stops at the first error `consume` returns.
  Status StreamPart(const std::string& name, std::size_t maxBytes,
                    const std::function<Status(std::string_view)>& consume) const;

 private:
  ZipArchive() = default;
  // The archive reads from this buffer; it lives as long as the archive.
  std::unique_ptr<std::vector<std::uint8_t>> bytes_;
  zip* archive_ = nullptr;
};

}  // namespace tavir
