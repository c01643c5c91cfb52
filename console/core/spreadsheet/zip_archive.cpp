#include "console/core/spreadsheet/zip_archive.h"

#include <zip.h>

#include <array>
#include <utility>

#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

Result<ZipArchive> ZipArchive::Open(std::vector<std::uint8_t> bytes) {
  ZipArchive archive;
  archive.bytes_ = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.bytes_->data(), archive.bytes_->size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return Error{kWorkbookDamaged};
  }
  archive.archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (archive.archive_ == nullptr) {
    zip_source_free(source);
    return Error{kWorkbookDamaged};
  }
  return archive;
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : bytes_(std::move(other.bytes_)), archive_(std::exchange(other.archive_, nullptr)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  if (this != &other) {
    if (archive_ != nullptr) zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipArchive::Has(const std::string& name) const {
  return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::uint64_t ZipArchive::StatedSize(const std::string& name) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive_, name.c_str(), ZIP_FL_NOCASE, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
    return 0;
  return stat.size;
}

Status ZipArchive::StreamPart(const std::string& name, std::size_t maxBytes,
                              const std::function<Status(std::string_view)>& consume) const {
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return Error{kWorkbookPartMissing};
  std::unique_ptr<zip_file_t, ZipFileCloser> file(
      zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
  if (!file) return Error{kWorkbookDamaged};
  std::array<char, kChunkBytes> chunk;
  std::size_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    if (got < 0) return Error{kWorkbookDamaged};
    if (got == 0) return Status::Ok();
    total += static_cast<std::size_t>(got);
    if (total > maxBytes) return Error{kWorkbookTooLarge};
    if (Status status = consume(std::string_view(chunk.data(), static_cast<std::size_t>(got))); !status)
      return status;
  }
}

Result<std::string> ZipArchive::ReadPart(const std::string& name, std::size_t maxBytes) const {
  std::string text;
  Status status = StreamPart(name, maxBytes, [&text](std::string_view piece) {
    text.append(piece);
    return Status::Ok();
  });
  if (!status) return Error{status.message()};
  return text;
}

}  // namespace tavir
