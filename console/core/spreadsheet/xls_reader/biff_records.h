#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavir {

// Record types of a BIFF8 workbook stream that the cell reader needs.
namespace biff {
inline constexpr std::uint16_t kBof = 0x0809;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kDateMode = 0x0022;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kRString = 0x00D6;
// The version a BOF record names for BIFF8 (Excel 97 to 2003).
inline constexpr std::uint16_t kBiff8 = 0x0600;
}  // namespace biff

struct BiffRecord {
  std::uint16_t type = 0;
  std::span<const std::uint8_t> data;
};

// Walks the records of a workbook stream from an offset. A record whose length runs past the
// stream ends the walk, as does the stream's end.
class BiffRecordReader {
 public:
  BiffRecordReader(std::span<const std::uint8_t> stream, std::size_t offset) : stream_(stream), at_(offset) {}

  std::optional<BiffRecord> Next();
  // The data of the CONTINUE records right after the last record read, which carry the rest of
  // its text; they are still returned by Next().
  std::vector<std::span<const std::uint8_t>> Continues() const;

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t at_;
};

// A string in a record (XLUnicodeString): its length in one or two bytes, a flags byte, and 8- or
// 16-bit characters that may run on into CONTINUE records, each of which starts with its own flags
// byte. `pieces` holds the record's data and then its continues. Nothing when it is cut short.
std::optional<std::string> ReadBiffString(const std::vector<std::span<const std::uint8_t>>& pieces,
                                          std::size_t at, std::size_t lengthBytes);

std::uint16_t BiffU16(std::span<const std::uint8_t> data, std::size_t at);
std::uint32_t BiffU32(std::span<const std::uint8_t> data, std::size_t at);
double BiffDouble(std::span<const std::uint8_t> data, std::size_t at);
// The number an RK value packs into 32 bits.
double BiffRkNumber(std::uint32_t rk);

}  // namespace tavir
