#include "console/core/timers/timer_list_file.h"

#include <gtest/gtest.h>

#include "common/ansi_codec.h"
#include "common/byte_io.h"
#include "console/core/timers/timer_commands.h"

namespace tavir {
namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TimerEntry Entry(std::uint8_t number, std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                 std::uint8_t second, std::string remark = {}) {
  TimerEntry entry;
  entry.number = number;
  entry.day = day;
  entry.hour = hour;
  entry.minute = minute;
  entry.second = second;
  entry.remark = std::move(remark);
  return entry;
}

TEST(TimerListFileTest, TwoEntriesWithAOneLetterRemarkAndAnEmptyOne) {
  TimerList list{TimerListKind::kWeekday, {Entry(1, 0, 8, 30, 0, "A"), Entry(2, 0, 20, 0, 5)}};
  list.entries[1].command = 10;
  list.entries[1].sceneProgram = false;
  list.entries[1].program = 999;
  const std::vector<std::uint8_t> bytes = EncodeTimerList(list);
  ASSERT_EQ(bytes.size(), 51u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "KX-TAVIRW10");
  EXPECT_EQ(bytes[11], 0);
  EXPECT_EQ(bytes[12] | bytes[13] << 8, 2);
  EXPECT_EQ(U32At(bytes, 14), 40u);
  EXPECT_EQ(U32At(bytes, 18), 22u);
  const std::vector<std::uint8_t> first{1, 0, 8, 30, 0, 1, 1, 1, 0};
  const std::vector<std::uint8_t> second{2, 0, 20, 0, 5, 10, 0, 0xE7, 0x03};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 22, bytes.begin() + 31), first);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 31, bytes.begin() + 40), second);
  EXPECT_EQ(U32At(bytes, 40), 50u);
  EXPECT_EQ(bytes[44], 1);
  EXPECT_EQ(U32At(bytes, 45), 51u);
  EXPECT_EQ(bytes[49], 0);
  EXPECT_EQ(bytes[50], 'A');

  Result<TimerList> read = DecodeTimerList(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), list);
  EXPECT_EQ(EncodeTimerList(read.value()), bytes);
}

TEST(TimerListFileTest, MonthDateMagicKindAndChineseRemarksInGbk) {
  const TimerList list{TimerListKind::kMonthDate, {Entry(1, 31, 23, 59, 59, "开场灯光")}};
  const std::vector<std::uint8_t> bytes = EncodeTimerList(list);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "KX-TAVIRM10");
  EXPECT_EQ(bytes[11], 1);
  EXPECT_EQ(bytes[23], 31);
  // Four characters of two GBK bytes each after the 5-byte index record.
  ASSERT_EQ(bytes.size(), 22u + 9 + 5 + 8);
  EXPECT_EQ(bytes[22 + 9 + 4], 8);
  EXPECT_EQ(std::string(bytes.end() - 8, bytes.end()), Utf8ToAnsi("开场灯光"));
  Result<TimerList> read = DecodeTimerList(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), list);
}

TEST(TimerListFileTest, OutOfRangeFieldsAreWrittenAsTheBoxesExpect) {
  struct Case {
    TimerListKind kind;
    TimerEntry entry;
    std::vector<std::uint8_t> written;  // bytes 1..8 of the entry
  };
  TimerEntry wild = Entry(1, 40, 24, 60, 60);
  wild.program = 1000;
  wild.command = 37;
  TimerEntry dayZero = Entry(1, 0, 23, 59, 59);
  dayZero.program = 0;
  const Case cases[] = {
      {TimerListKind::kMonthDate, wild, {1, 0, 0, 0, 37, 1, 0, 0}},
      {TimerListKind::kWeekday, wild, {0, 0, 0, 0, 37, 1, 0, 0}},
      {TimerListKind::kMonthDate, dayZero, {1, 23, 59, 59, 1, 1, 0, 0}},
      {TimerListKind::kWeekday, Entry(1, 5, 7, 8, 9), {0, 7, 8, 9, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = EncodeTimerList(TimerList{c.kind, {c.entry}});
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 23, bytes.begin() + 31), c.written);
  }
}

TEST(TimerListFileTest, KeysAreSecondsOfTheDayPlusDaysInMonthLists) {
  EXPECT_EQ(TimerKeyText(TimerListKind::kWeekday, Entry(1, 0, 8, 30, 0)), "0030600");
  EXPECT_EQ(TimerKeyText(TimerListKind::kMonthDate, Entry(1, 2, 8, 30, 0)), "0203400");
  // The day does not count in weekday lists.
  EXPECT_EQ(TimerKeyText(TimerListKind::kWeekday, Entry(1, 2, 8, 30, 0)), "0030600");
  EXPECT_LT(TimerSortKey(TimerListKind::kMonthDate, Entry(1, 1, 23, 59, 59)),
            TimerSortKey(TimerListKind::kMonthDate, Entry(1, 2, 0, 0, 0)));
}

TEST(TimerListFileTest, RemarksAreCutAt255BytesNeverInsideACharacter) {
  const std::string ascii(300, 'x');
  EXPECT_EQ(FitRemark(ascii), std::string(255, 'x'));
  // 128 two-byte characters are 256 bytes: 127 of them fit (254 bytes), not half of the 128th.
  std::string chinese;
  for (int i = 0; i < 128; ++i) chinese += "灯";
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "灯";
  EXPECT_EQ(FitRemark(chinese), expected);
  // One ASCII letter first: 1 + 127 * 2 = 255 bytes fit exactly.
  EXPECT_EQ(FitRemark("a" + chinese), "a" + expected);
  EXPECT_EQ(FitRemark("短"), "短");

  const std::vector<std::uint8_t> bytes =
      EncodeTimerList(TimerList{TimerListKind::kWeekday, {Entry(1, 0, 1, 2, 3, chinese)}});
  EXPECT_EQ(bytes[22 + 9 + 4], 254);
  EXPECT_EQ(bytes.size(), 22u + 9 + 5 + 254);
  Result<TimerList> read = DecodeTimerList(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().entries[0].remark, expected);
}

std::vector<std::uint8_t> Sample() {
  return EncodeTimerList(
      TimerList{TimerListKind::kMonthDate,
                {Entry(1, 1, 8, 0, 0, "甲"), Entry(2, 3, 9, 0, 0), Entry(3, 4, 10, 0, 0, "ab")}});
}

TEST(TimerListFileTest, DamagedFilesAreRefusedWithTheOperatorsText) {
  struct Case {
    const char* what;
    std::size_t at;  // byte to change, or the new size when `cut`
    std::uint8_t value;
    bool cut;
  };
  const std::size_t size = Sample().size();
  const Case cases[] = {
      {"empty", 0, 0, true},
      {"cut in the header", 21, 0, true},
      {"cut in the entries", 40, 0, true},
      {"cut in the remarks", size - 1, 0, true},
      {"magic", 0, 'L', false},
      {"magic end", 10, '1', false},
      {"kind letter", 8, 'X', false},
      {"kind byte against the letter", 11, 0, false},
      {"256 entries", 13, 1, false},
      {"index past the end", 17, 0x7F, false},
      {"entries past the end", 21, 0x10, false},
      {"remark past the end", 22 + 27 + 3, 0x40, false},
      {"remark length past the end", 22 + 27 + 4, 250, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Sample();
    if (c.cut) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = c.value;
    }
    Result<TimerList> read = DecodeTimerList(bytes);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error().message, "\n文件格式错误！\n") << c.what;
  }
}

TEST(TimerListFileTest, TablesAreReadWhereTheHeaderPointsAndBrokenGbkStillReads) {
  // Another writer may leave room: entries at 30, index after them, a remark with a lone lead byte.
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  for (char c : std::string("KX-TAVIRW10")) out.PutU8(static_cast<std::uint8_t>(c));
  out.PutU8(0);
  out.PutU16(1);
  out.PutU32(39);
  out.PutU32(30);
  for (int i = 0; i < 8; ++i) out.PutU8(0xEE);
  for (int b : {4, 0, 6, 7, 8, 200, 1, 0x2C, 0x01}) out.PutU8(static_cast<std::uint8_t>(b));
  out.PutU32(44);
  out.PutU8(2);
  out.PutU8(0xFF);
  out.PutU8('Z');
  Result<TimerList> read = DecodeTimerList(bytes);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.value().entries.size(), 1u);
  const TimerEntry& entry = read.value().entries[0];
  EXPECT_EQ(entry.number, 4);
  EXPECT_EQ(entry.hour, 6);
  EXPECT_EQ(entry.command, 200);
  EXPECT_EQ(entry.program, 300);
  EXPECT_EQ(entry.remark, "\xEF\xBF\xBDZ");
}

TEST(TimerListFileTest, CommandTextsInTheBoxOrderAndNumbersForUnknownCodes) {
  ASSERT_EQ(kTimerCommands.size(), 11u);
  EXPECT_EQ(TimerCommandText(1), "1-播放");
  EXPECT_EQ(TimerCommandText(8), "8-循环随机播放");
  EXPECT_EQ(TimerCommandText(10), "10-黑场");
  EXPECT_EQ(TimerCommandText(255), "255-重启");
  EXPECT_EQ(TimerCommandText(0), "1-播放") << "code 0 shows as the console has always shown it";
  EXPECT_EQ(TimerCommandShown(0), 1);
  EXPECT_EQ(TimerCommandShown(37), 37);
  EXPECT_EQ(TimerCommandText(11), "11");
  EXPECT_EQ(TimerCommandText(254), "254");
  EXPECT_EQ(TimerCommandIndex(255), 10u);
  EXPECT_FALSE(TimerCommandIndex(0).has_value());
}

}  // namespace
}  // namespace tavir
