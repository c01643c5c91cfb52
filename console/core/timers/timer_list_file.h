#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavir {

// A timer-list file (".mon" month-date lists, ".wek" weekday lists), little-endian:
//   0  11  magic "KX-TAVIRM10" / "KX-TAVIRW10" (byte 8 tells the kind)
//  11   1  kind: 1 month-date, 0 weekday
//  12   2  entry count N (at most 255)
//  14   4  offset of the remark index (22 + 9N)
//  18   4  offset of the entry table (22)
//  22 9N   entries: number, day, hour, minute, second, command, file type, u16 program
//     5N   remark index: u32 offset and u8 length of each remark
//          remark texts in GBK, one after another, without terminators

enum class TimerListKind : std::uint8_t { kWeekday = 0, kMonthDate = 1 };

inline constexpr std::size_t kMaxTimerEntries = 255;
inline constexpr std::size_t kTimerHeaderBytes = 22;
inline constexpr std::size_t kTimerEntryBytes = 9;
inline constexpr std::size_t kTimerIndexRecordBytes = 5;
// The remark's length is one byte.
inline constexpr std::size_t kMaxTimerRemarkBytes = 255;
inline constexpr int kMaxTimerProgram = 999;
inline constexpr std::string_view kTimerFileDamagedText = "\n文件格式错误！\n";
// The largest file the console writes is about 68 KB (255 entries with full remarks); a remark
// index may point anywhere in the file, so a little room is left, but not megabytes.
inline constexpr std::size_t kMaxTimerFileBytes = 1024 * 1024;

std::string_view TimerMagic(TimerListKind kind);
std::string_view TimerExtension(TimerListKind kind);  // "mon" or "wek"
// The standard file name of a list: "Month-03.mon", "Week-00.wek" (list 0 is the temporary list).
std::string StandardTimerFileName(TimerListKind kind, int listNumber);

// One entry as the file holds it; values outside their ranges come from other writers and are
// kept so that they are shown and written back as the writer's rules say.
struct TimerEntry {
  std::uint8_t number = 1;  // 1-based position after sorting
  std::uint8_t day = 0;     // 1..31 in month-date lists, 0 in weekday lists
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t command = 1;   // see timer_commands.h
  bool sceneProgram = true;   // "*.SHW" (1); false: "*.DRD" recorded program (0)
  std::uint16_t program = 1;  // 0..999
  std::string remark;         // UTF-8

  bool operator==(const TimerEntry&) const = default;
};

struct TimerList {
  TimerListKind kind = TimerListKind::kWeekday;
  std::vector<TimerEntry> entries;

  bool operator==(const TimerList&) const = default;
};

// The file of `list`. Out-of-range fields are written as the boxes expect: a day outside 1..31 of
// a month-date list as 1 (always 0 in weekday lists), an hour, minute or second out of range as 0,
// a program above 999 as 0. Remarks are cut to 255 GBK bytes (FitRemarkBytes). At most 255 entries
// are written.
std::vector<std::uint8_t> EncodeTimerList(const TimerList& list);

// All or nothing: any damage (wrong magic or kind, 256 entries or more, a table or remark outside
// the file) is kTimerFileDamagedText. Remarks are converted from GBK.
Result<TimerList> DecodeTimerList(std::span<const std::uint8_t> bytes);

// The longest head of a GBK text that fits the remark's length byte, never ending inside a two-byte
// character.
std::string_view FitRemarkBytes(std::string_view gbk);
// A UTF-8 remark cut the same way, as it will be stored.
std::string FitRemark(std::string_view utf8);

// Sort key: seconds since midnight, plus the day times 86400 in month-date lists; and its text
// "%07d" as the list's hidden key column holds it.
std::uint32_t TimerSortKey(TimerListKind kind, const TimerEntry& entry);
std::string TimerKeyText(TimerListKind kind, const TimerEntry& entry);

}  // namespace tavir
