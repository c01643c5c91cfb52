/*
 * Converts timer lists to and from their binary file layout and supplies the file names, sort keys
 * and remark cutting the editor uses. EncodeTimerList writes the header, the entry table and a
 * zeroed remark index, then appends each remark and patches its index record once its offset is
 * known. DecodeTimerList checks the magic, the kind, the count and that both tables lie inside the
 * buffer before reading from them, and rejects the whole file on any failure. Remarks are held in
 * UTF-8 and stored in GBK, cut so that a two-byte character is never split.
 */
#include "console/core/timers/timer_list_file.h"

#include <algorithm>
#include <cstdio>

#include "common/ansi_codec.h"
#include "common/byte_io.h"

namespace tavir {
namespace {

constexpr std::string_view kMonthMagic = "KX-TAVIRM10";
constexpr std::string_view kWeekMagic = "KX-TAVIRW10";
// Index of the only magic byte that differs between the two kinds; decoding compares every other
// byte with the month magic.
constexpr std::size_t kMagicKindByte = 8;

std::uint8_t InRangeOrZero(std::uint8_t value, std::uint8_t max) {
  return value <= max ? value : 0;
}

std::uint8_t DayToWrite(TimerListKind kind, std::uint8_t day) {
  if (kind == TimerListKind::kWeekday) return 0;
  // A month-date day outside 1..31 is written as 1, so 0 and 40 both become 1.
  return day >= 1 && day <= 31 ? day : 1;
}

// A GBK lead byte starts a two-byte character.
bool IsGbkLeadByte(unsigned char byte) {
  // Bytes 0x81 to 0xFE start a two-byte character; every other byte counts as one.
  return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

std::string_view TimerMagic(TimerListKind kind) {
  return kind == TimerListKind::kMonthDate ? kMonthMagic : kWeekMagic;
}

std::string_view TimerExtension(TimerListKind kind) {
  return kind == TimerListKind::kMonthDate ? "mon" : "wek";
}

std::string StandardTimerFileName(TimerListKind kind, int listNumber) {
  char name[32];
  std::snprintf(name, sizeof name, kind == TimerListKind::kMonthDate ? "Month-%02d.mon" : "Week-%02d.wek",
                listNumber);
  return name;
}

std::string_view FitRemarkBytes(std::string_view gbk) {
  std::size_t end = 0;
  while (end < gbk.size()) {
    // Stops before a character that would pass 255 bytes: with 254 bytes taken and a lead byte
    // next, 254 + 2 > 255, so 254 bytes are kept.
    const std::size_t width = IsGbkLeadByte(static_cast<unsigned char>(gbk[end])) ? 2 : 1;
    if (end + width > kMaxTimerRemarkBytes) break;
    end += width;
  }
  // A lead byte at the very end claims a second byte the text lacks; min keeps the cut inside the
  // text, so 3 bytes ending in a lead byte give end 4, cut to 3.
  return gbk.substr(0, std::min(end, gbk.size()));
}

std::string FitRemark(std::string_view utf8) {
  const std::string gbk = Utf8ToAnsi(utf8);
  // A remark that fits is returned as given, without a round trip through GBK.
  if (gbk.size() <= kMaxTimerRemarkBytes) return std::string(utf8);
  return AnsiToUtf8(FitRemarkBytes(gbk));
}

std::uint32_t TimerSortKey(TimerListKind kind, const TimerEntry& entry) {
  // Day 3 at 10:00:05 in a month-date list gives 36005 + 3 * 86400 = 295205; the largest month
  // key, day 31 at 23:59:59, is 2764799, which still fits seven digits.
  std::uint32_t key = entry.hour * 3600u + entry.minute * 60u + entry.second;
  if (kind == TimerListKind::kMonthDate) key += entry.day * 86400u;
  return key;
}

std::string TimerKeyText(TimerListKind kind, const TimerEntry& entry) {
  char text[16];
  std::snprintf(text, sizeof text, "%07u", static_cast<unsigned>(TimerSortKey(kind, entry)));
  return text;
}

std::vector<std::uint8_t> EncodeTimerList(const TimerList& list) {
  // Entries beyond 255 are dropped, matching the largest count the decoder accepts.
  const std::size_t count = std::min(list.entries.size(), kMaxTimerEntries);
  const std::string_view magic = TimerMagic(list.kind);
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  out.PutBytes(std::span(reinterpret_cast<const std::uint8_t*>(magic.data()), magic.size()));
  out.PutU8(static_cast<std::uint8_t>(list.kind));
  out.PutU16(static_cast<std::uint16_t>(count));
  // With N = 2 the entry table covers bytes 22..39, the index starts at 40 and the remarks at 50.
  const std::size_t indexOffset = kTimerHeaderBytes + kTimerEntryBytes * count;
  out.PutU32(static_cast<std::uint32_t>(indexOffset));
  // Header: 11 magic, 1 kind, 2 count and two 4-byte offsets, 22 bytes in all.
  out.PutU32(static_cast<std::uint32_t>(kTimerHeaderBytes));
  for (std::size_t i = 0; i < count; ++i) {
    const TimerEntry& entry = list.entries[i];
    out.PutU8(entry.number);
    out.PutU8(DayToWrite(list.kind, entry.day));
    out.PutU8(InRangeOrZero(entry.hour, 23));
    out.PutU8(InRangeOrZero(entry.minute, 59));
    out.PutU8(InRangeOrZero(entry.second, 59));
    out.PutU8(entry.command);
    out.PutU8(entry.sceneProgram ? 1 : 0);
    out.PutU16(entry.program <= kMaxTimerProgram ? entry.program : 0);
  }
  // The index first as placeholders, then each remark appended and its record filled in.
  bytes.resize(bytes.size() + kTimerIndexRecordBytes * count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string gbk = Utf8ToAnsi(list.entries[i].remark);
    const std::string_view text = FitRemarkBytes(gbk);
    const std::size_t record = indexOffset + kTimerIndexRecordBytes * i;
    // Each remark's offset is the buffer size before it is appended, and its length fits the one
    // byte because FitRemarkBytes caps it at 255.
    out.PatchU32(record, static_cast<std::uint32_t>(bytes.size()));
    bytes[record + 4] = static_cast<std::uint8_t>(text.size());
    out.PutBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  return bytes;
}

Result<TimerList> DecodeTimerList(std::span<const std::uint8_t> bytes) {
  const Error damaged{std::string(kTimerFileDamagedText)};
  ByteReader in(bytes);
  std::uint8_t magic[11];
  if (!in.ReadBytes(magic)) return damaged;
  for (std::size_t i = 0; i < sizeof magic; ++i) {
    // Every byte but the kind byte must equal the month magic; the kind byte then has to be M or
    // W.
    if (i != kMagicKindByte && magic[i] != kMonthMagic[i]) return damaged;
  }
  TimerList list;
  if (magic[kMagicKindByte] == 'M') {
    list.kind = TimerListKind::kMonthDate;
  } else if (magic[kMagicKindByte] == 'W') {
    list.kind = TimerListKind::kWeekday;
  } else {
    return damaged;
  }
  std::uint8_t kind = 0;
  std::uint16_t count = 0;
  std::uint32_t indexOffset = 0;
  std::uint32_t entryOffset = 0;
  if (!in.ReadU8(kind) || !in.ReadU16(count) || !in.ReadU32(indexOffset) || !in.ReadU32(entryOffset))
    return damaged;
  // The header's kind byte must agree with the magic.
  if (kind != static_cast<std::uint8_t>(list.kind) || count > kMaxTimerEntries) return damaged;
  // Both tables must lie inside the file before anything is taken from them.
  if (std::uint64_t{entryOffset} + std::uint64_t{kTimerEntryBytes} * count > bytes.size()) return damaged;
  if (std::uint64_t{indexOffset} + std::uint64_t{kTimerIndexRecordBytes} * count > bytes.size())
    return damaged;
  list.entries.resize(count);
  // The entry table is read from its stored offset rather than assumed at 22.
  if (!in.Seek(entryOffset)) return damaged;
  for (TimerEntry& entry : list.entries) {
    std::uint8_t fileType = 0;
    if (!in.ReadU8(entry.number) || !in.ReadU8(entry.day) || !in.ReadU8(entry.hour) ||
        !in.ReadU8(entry.minute) || !in.ReadU8(entry.second) || !in.ReadU8(entry.command) ||
        !in.ReadU8(fileType) || !in.ReadU16(entry.program))
      return damaged;
    // Only file type 1 is a scene program; any other value reads as a recorded program.
    entry.sceneProgram = fileType == 1;
  }
  if (!in.Seek(indexOffset)) return damaged;
  for (TimerEntry& entry : list.entries) {
    std::uint32_t offset = 0;
    std::uint8_t length = 0;
    if (!in.ReadU32(offset) || !in.ReadU8(length)) return damaged;
    // A zero length skips the remark, whatever its offset says.
    if (length == 0) continue;
    if (std::uint64_t{offset} + length > bytes.size()) return damaged;
    const auto text = bytes.subspan(offset, length);
    entry.remark = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  }
  return list;
}

}  // namespace tavir
