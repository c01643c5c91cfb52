#include "console/core/spreadsheet/xls_reader/compound_file.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/byte_io.h"

namespace tavir {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderBytes = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::size_t kMiniSectorBytes = 64;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// Header fields (offsets into the first 512 bytes).
constexpr std::size_t kSectorShiftAt = 0x1E;
constexpr std::size_t kFatSectorCountAt = 0x2C;
constexpr std::size_t kFirstDirectorySectorAt = 0x30;
constexpr std::size_t kMiniStreamCutoffAt = 0x38;
constexpr std::size_t kFirstMiniFatSectorAt = 0x3C;
constexpr std::size_t kMiniFatSectorCountAt = 0x40;
constexpr std::size_t kFirstDifatSectorAt = 0x44;
constexpr std::size_t kDifatSectorCountAt = 0x48;
constexpr std::size_t kHeaderFatAt = 0x4C;

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  ByteReader reader(bytes);
  std::uint32_t value = 0;
  if (!reader.Seek(at) || !reader.ReadU32(value)) return kEndOfChain;
  return value;
}

std::vector<std::uint32_t> U32s(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> values(bytes.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = U32At(bytes, 4 * i);
  return values;
}

class CompoundFile {
 public:
  explicit CompoundFile(std::span<const std::uint8_t> file) : file_(file) {}

  bool ReadHeader() {
    if (file_.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), file_.begin())) return false;
    const std::uint16_t shift =
        static_cast<std::uint16_t>(file_[kSectorShiftAt] | file_[kSectorShiftAt + 1] << 8);
    if (shift != 9 && shift != 12) return false;
    sectorBytes_ = std::size_t{1} << shift;
    if (file_.size() <= sectorBytes_) return false;
    sectorCount_ = (file_.size() - sectorBytes_ + sectorBytes_ - 1) / sectorBytes_;
    return ReadFat();
  }

  // The sectors of a chain, joined and cut to `size` bytes; nothing when the chain loops, leaves the
  // file or ends early.
  std::optional<std::vector<std::uint8_t>> Chain(std::uint32_t first, std::size_t size) const {
    std::vector<std::uint8_t> bytes;
    std::vector<bool> visited(sectorCount_);
    for (std::uint32_t sector = first; bytes.size() < size; sector = fat_[sector]) {
      if (sector >= sectorCount_ || sector >= fat_.size() || visited[sector]) return std::nullopt;
      visited[sector] = true;
      const std::span<const std::uint8_t> data = Sector(sector);
      bytes.insert(bytes.end(), data.begin(), data.end());
      bytes.resize(bytes.size() + (sectorBytes_ - data.size()));  // a cut last sector reads as zeros
    }
    bytes.resize(size);
    return bytes;
  }

  // A chain of unknown length (the directory): all its sectors.
  std::optional<std::vector<std::uint8_t>> WholeChain(std::uint32_t first) const {
    std::size_t sectors = 0;
    std::vector<bool> visited(sectorCount_);
    for (std::uint32_t sector = first; sector != kEndOfChain; sector = fat_[sector]) {
      if (sector >= sectorCount_ || sector >= fat_.size() || visited[sector]) return std::nullopt;
      visited[sector] = true;
      ++sectors;
    }
    return Chain(first, sectors * sectorBytes_);
  }

  std::optional<std::vector<std::uint8_t>> Stream(std::string_view name) const {
    const std::optional<std::vector<std::uint8_t>> directory =
        WholeChain(U32At(file_, kFirstDirectorySectorAt));
    if (!directory || directory->size() < kDirectoryEntryBytes) return std::nullopt;
    const std::span<const std::uint8_t> root(directory->data(), kDirectoryEntryBytes);
    if (root[66] != kRootEntry) return std::nullopt;
    for (std::size_t at = 0; at + kDirectoryEntryBytes <= directory->size(); at += kDirectoryEntryBytes) {
      const std::span<const std::uint8_t> entry(directory->data() + at, kDirectoryEntryBytes);
      if (entry[66] != kStreamEntry || !NameIs(entry, name)) continue;
      const std::uint64_t size = EntrySize(entry);
      if (size > file_.size()) return std::nullopt;
      if (size < U32At(file_, kMiniStreamCutoffAt)) return MiniStream(root, U32At(entry, 116), size);
      return Chain(U32At(entry, 116), size);
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> Sector(std::uint32_t sector) const {
    const std::size_t at = (std::size_t{sector} + 1) * sectorBytes_;
    return file_.subspan(at, std::min(sectorBytes_, file_.size() - at));
  }

  bool ReadFat() {
    const std::uint32_t fatSectors = U32At(file_, kFatSectorCountAt);
    if (fatSectors > sectorCount_) return false;
    std::vector<std::uint32_t> fatSectorIds;
    for (std::size_t i = 0; i < std::min<std::size_t>(kHeaderFatEntries, fatSectors); ++i)
      fatSectorIds.push_back(U32At(file_, kHeaderFatAt + 4 * i));
    // The rest of the list lives in a chain of its own, each sector ending with the next one's id.
    std::vector<bool> visited(sectorCount_);
    std::uint32_t difat = U32At(file_, kFirstDifatSectorAt);
    for (std::uint32_t n = U32At(file_, kDifatSectorCountAt); n > 0 && fatSectorIds.size() < fatSectors;
         --n) {
      if (difat >= sectorCount_ || visited[difat]) return false;
      visited[difat] = true;
      const std::vector<std::uint32_t> ids = U32s(Sector(difat));
      if (ids.size() * 4 != sectorBytes_) return false;
      for (std::size_t i = 0; i + 1 < ids.size() && fatSectorIds.size() < fatSectors; ++i)
        fatSectorIds.push_back(ids[i]);
      difat = ids.back();
    }
    if (fatSectorIds.size() != fatSectors) return false;
    for (std::uint32_t id : fatSectorIds) {
      if (id >= sectorCount_) return false;
      const std::vector<std::uint32_t> entries = U32s(Sector(id));
      fat_.insert(fat_.end(), entries.begin(), entries.end());
    }
    return true;
  }

  std::uint64_t EntrySize(std::span<const std::uint8_t> entry) const {
    const std::uint64_t low = U32At(entry, 120);
    // Version 3 files (512-byte sectors) may leave garbage in the high half.
    return sectorBytes_ == 512 ? low : low | std::uint64_t{U32At(entry, 124)} << 32;
  }

  static bool NameIs(std::span<const std::uint8_t> entry, std::string_view name) {
    const std::size_t nameBytes = static_cast<std::size_t>(entry[64] | entry[65] << 8);
    if (nameBytes != 2 * (name.size() + 1)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (entry[2 * i + 1] != 0 ||
          std::tolower(entry[2 * i]) != std::tolower(static_cast<unsigned char>(name[i])))
        return false;
    }
    return true;
  }

  // Streams below the cutoff live in 64-byte sectors inside the root entry's own stream.
  std::optional<std::vector<std::uint8_t>> MiniStream(std::span<const std::uint8_t> root, std::uint32_t first,
                                                      std::uint64_t size) const {
    const std::uint64_t containerSize = EntrySize(root);
    if (containerSize > file_.size()) return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> container = Chain(U32At(root, 116), containerSize);
    const std::uint32_t miniFatSectors = U32At(file_, kMiniFatSectorCountAt);
    if (!container || miniFatSectors > sectorCount_) return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> miniFatBytes =
        Chain(U32At(file_, kFirstMiniFatSectorAt), std::size_t{miniFatSectors} * sectorBytes_);
    if (!miniFatBytes) return std::nullopt;
    const std::vector<std::uint32_t> miniFat = U32s(*miniFatBytes);
    std::vector<std::uint8_t> bytes;
    std::vector<bool> visited(miniFat.size());
    for (std::uint32_t sector = first; bytes.size() < size; sector = miniFat[sector]) {
      const std::size_t at = std::size_t{sector} * kMiniSectorBytes;
      if (sector >= miniFat.size() || visited[sector] || at + kMiniSectorBytes > container->size())
        return std::nullopt;
      visited[sector] = true;
      bytes.insert(bytes.end(), container->begin() + static_cast<std::ptrdiff_t>(at),
                   container->begin() + static_cast<std::ptrdiff_t>(at + kMiniSectorBytes));
    }
    bytes.resize(size);
    return bytes;
  }

  std::span<const std::uint8_t> file_;
  std::size_t sectorBytes_ = 512;
  std::size_t sectorCount_ = 0;
  std::vector<std::uint32_t> fat_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadCompoundStream(std::span<const std::uint8_t> file,
                                                            std::string_view name) {
  CompoundFile compound(file);
  if (!compound.ReadHeader()) return std::nullopt;
  return compound.Stream(name);
}

}  // namespace tavir
