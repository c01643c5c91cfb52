#include "console/core/interface/device_clock.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string_view>

#include "console/core/interface/box_dialog_gate.h"
#include "console/core/interface/box_hard_commands.h"
#include "console/core/interface/box_identity_strings.h"
#include "console/core/interface/clock_reply.h"

namespace tavir {
namespace {

constexpr std::string_view kClockModels[] = {"HALDOR-1024T", "HALDOR-PRT", "HALDOR-PT"};
constexpr BoxDialogChecks kEntryChecks{"未找到USB-DMX512 !", kClockModels, "这型号不支持RTC!",
                                       "确定要 设置设备的实时时钟吗 ?将暂停输出！"};
constexpr const char* kNoReadingYet = "Time";
constexpr const char* kNoClockBox = "未找到 带定时的USB设备！";
constexpr const char* kNotConnected = "设备未连接!";
constexpr const char* kAskSync = "你确定要 同步电脑时间吗 ?";
constexpr const char* kAskSetByHand = "你确定要 修改设备时间吗 ?";
constexpr const char* kAskCorrect = "你确定要 修正时钟吗?";
constexpr const char* kAskReset = "你确定要 复位时钟模块吗?";
constexpr const char* kYearBefore2000 = "年份应是2000年后吧!";
constexpr const char* kWeekdayNames[] = {" 星期日 ", " 星期一 ", " 星期二 ", " 星期三 ",
                                         " 星期四 ", " 星期五 ", " 星期六 "};
constexpr const char* kOpeningCorrection = "153";
constexpr const char* kCorrectionAboveRange = "150";
constexpr int kHighestCorrection = 300;
// The correction payload starts with 1: set the correction.
constexpr std::uint8_t kSetCorrection = 1;
constexpr int kClockEpochYear = 2000;
constexpr int kLastSecond = 59;

// The decimal number at the start of `text` (after spaces); 0 when there is none, the nearest end of
// `long` when it has too many digits.
long LeadingNumber(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    return text[start] == '-' ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
  }
  return error == std::errc() ? value : 0;
}

std::uint8_t YearByte(int year) {
  return static_cast<std::uint8_t>(std::clamp(year - kClockEpochYear, 0, 255));
}

std::string DeviceTimeText(const ClockReading& r) {
  char date[64];
  std::snprintf(date, sizeof date, "%04d年%02d月%02d日", r.year, r.month, r.day);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", r.hour, r.minute, r.second);
  return std::string(date) + kWeekdayNames[r.weekday] + time;
}

}  // namespace

CivilTime LocalCivilTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FormatCivilTime(const CivilTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

DeviceClock::DeviceClock(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port,
                         ClockLog log, WallClock wallClock)
    : status_(status),
      modes_(modes),
      device_(device),
      port_(port),
      log_(std::move(log)),
      wallClock_(std::move(wallClock)) {
  if (!wallClock_) wallClock_ = [] { return std::time(nullptr); };
}

void DeviceClock::DeviceClockCommand(const std::function<void()>& showDialog) {
  BoxDialogGate(status_, modes_, device_, port_).Open(kEntryChecks, [&] {
    Open();
    showDialog();
  });
}

void DeviceClock::Open() {
  // Each opening shows only what its own poll reads, never the reading of an earlier opening.
  deviceTime_ = kNoReadingYet;
  adj_.clear();
  openingCorrection_ = kOpeningCorrection;
  fetchNext_ = false;
  busy_ = false;
}

bool DeviceClock::BoxPresent() { return device_.GetUsbStatus() == 1; }

void DeviceClock::Tick() {
  if (busy_) return;
  if (BoxPresent()) {
    std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
    if (!fetchNext_) {
      device_.HardCommand(buffer.data(), 0, hard_command::kClockQuery);
    } else if (device_.HardCommand(buffer.data(), 0, hard_command::kClockFetch) == hard_command::kReplyPresent) {
      if (const auto reading = ParseClockReply(std::span(buffer).first(kClockReplyBytes))) {
        deviceTime_ = DeviceTimeText(*reading);
        adj_ = std::to_string(reading->correction);
      }
    }
    fetchNext_ = !fetchNext_;
  } else {
    deviceTime_ = kNoClockBox;
  }
  pcTime_ = FormatCivilTime(LocalCivilTime(wallClock_()));
}

bool DeviceClock::SendSetting(int code, const std::uint8_t* payload, std::size_t size) {
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  std::copy_n(payload, size, buffer.begin());
  busy_ = true;
  const int result = device_.HardCommand(buffer.data(), 0, code);
  busy_ = false;
  // Without a box the driver answers the same as for a taken command, hence the second look.
  return result == hard_command::kCommandTaken && BoxPresent();
}

bool DeviceClock::SendTime(const CivilTime& t, bool addTransferSecond) {
  // The second goes one ahead to make up for the transfer, but never to 60.
  const int second = addTransferSecond && t.second < kLastSecond ? t.second + 1 : t.second;
  const std::array<std::uint8_t, 7> bytes{YearByte(t.year),
                                          static_cast<std::uint8_t>(t.month),
                                          static_cast<std::uint8_t>(t.day),
                                          static_cast<std::uint8_t>(t.hour),
                                          static_cast<std::uint8_t>(t.minute),
                                          static_cast<std::uint8_t>(second),
                                          0};
  return SendSetting(hard_command::kClockSet, bytes.data(), bytes.size());
}

void DeviceClock::LogEntry(const std::string& entry) {
  const std::string serial = ReadIdentityString(device_, hard_command::kSerialString);
  lastEntryLogged_ = log_.Append("SN:" + serial + entry + "\r\n");
}

void DeviceClock::SyncToPcCommand() {
  if (!BoxPresent()) {
    port_.Message(kNotConnected, "");
    return;
  }
  if (!port_.Ask(kAskSync, "")) return;
  const CivilTime now = LocalCivilTime(wallClock_());
  lastEntryLogged_ = false;
  // The log tells what the box was set to: a setting the box never took is no entry.
  if (!SendTime(now, true)) return;
  LogEntry(" =Set to PC TIME:" + FormatCivilTime(now) + " ;");
}

void DeviceClock::SetByHandCommand(const CivilTime& picked) {
  if (!BoxPresent()) {
    port_.Message(kNotConnected, "");
    return;
  }
  if (!port_.Ask(kAskSetByHand, "")) return;
  if (picked.year < kClockEpochYear) port_.Message(kYearBefore2000, "");
  lastEntryLogged_ = false;
  if (!SendTime(picked, false)) return;
  LogEntry(" =Set to:" + FormatCivilTime(picked) + " Set Time:" + FormatCivilTime(LocalCivilTime(wallClock_())) +
           " ;");
}

void DeviceClock::CorrectCommand(const std::string& correctionText) {
  if (!BoxPresent()) {
    port_.Message(kNotConnected, "");
    return;
  }
  if (!port_.Ask(kAskCorrect, "")) return;
  // The box takes 0-300; the edit keeps to that, anything else is held at its ends.
  const auto value = static_cast<int>(std::clamp<long>(LeadingNumber(correctionText), 0, kHighestCorrection));
  const std::array<std::uint8_t, 3> bytes{kSetCorrection, static_cast<std::uint8_t>(value & 0xFF),
                                          static_cast<std::uint8_t>(value >> 8)};
  SendSetting(hard_command::kClockCorrection, bytes.data(), bytes.size());
}

void DeviceClock::ResetCommand() {
  if (!BoxPresent()) {
    port_.Message(kNotConnected, "");
    return;
  }
  if (!port_.Ask(kAskReset, "")) return;
  SendSetting(hard_command::kClockReset, nullptr, 0);  // the driver adds the reset key
}

std::optional<std::string> DeviceClock::CorrectionTyped(const std::string& text) {
  if (LeadingNumber(text) > kHighestCorrection) return std::string(kCorrectionAboveRange);
  return std::nullopt;
}

std::string DeviceClock::CorrectionStepped(const std::string& text, int steps) {
  // Held to the range before the step, so a typed number at the ends of `long` cannot overflow.
  const long value =
      std::clamp<long>(std::clamp<long>(LeadingNumber(text), 0, kHighestCorrection) + steps, 0, kHighestCorrection);
  char out[8];
  std::snprintf(out, sizeof out, "%03ld", value);
  return out;
}

}  // namespace tavir
