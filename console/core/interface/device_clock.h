#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/interface/clock_log.h"
#include "console/core/output/dmx_device.h"

namespace tavir {

// A civil date and time, as the PC clock or the date-and-time picker gives it.
struct CivilTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

CivilTime LocalCivilTime(std::time_t time);
// "%Y-%m-%d %H:%M:%S".
std::string FormatCivilTime(const CivilTime& time);

// "实时时钟RTC": shows the clock of a box that has one, sets it from the PC clock or by hand, sets
// its drift correction, resets the clock module, and logs every setting. Runs on the window's
// thread; the dialog calls Tick every 200 ms.
class DeviceClock {
 public:
  using WallClock = std::function<std::time_t()>;

  DeviceClock(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port, ClockLog log,
              WallClock wallClock = nullptr);

  // The menu entry: refuses without a box, for a model without a clock, on No, in input mode;
  // otherwise opens and runs `showDialog` (modal) inside command mode.
  void DeviceClockCommand(const std::function<void()>& showDialog);

  // The dialog's opening state: device time "Time" until the first reading, correction "153", the
  // poll starting with a request.
  void Open();
  // One 200 ms tick: a clock request on one tick, the fetch on the next; the PC time every tick.
  void Tick();

  // "同步 电脑时钟", "手动 修改设备时钟" (with the picker's time), "修正时间" (with the edit's text),
  // "复位RTC时钟模块".
  void SyncToPcCommand();
  void SetByHandCommand(const CivilTime& picked);
  void CorrectCommand(const std::string& correctionText);
  void ResetCommand();

  // The correction edit after the operator typed `text`: "150" when the value is above 300.
  static std::optional<std::string> CorrectionTyped(const std::string& text);
  // The edit after the spin moved `steps` from `text`: within 0-300, "%03d".
  static std::string CorrectionStepped(const std::string& text, int steps);

  const std::string& deviceTimeText() const { return deviceTime_; }
  const std::string& adjText() const { return adj_; }
  const std::string& pcTimeText() const { return pcTime_; }
  const std::string& openingCorrectionText() const { return openingCorrection_; }
  const ClockLog& log() const { return log_; }
  // Whether the last setting reached the log: only settings the box took are logged.
  bool lastEntryLogged() const { return lastEntryLogged_; }

 private:
  bool BoxPresent();
  // Sends a clock setting with the busy flag set, so the poll keeps off the link meanwhile; true
  // when the box took it.
  bool SendSetting(int code, const std::uint8_t* payload, std::size_t size);
  bool SendTime(const CivilTime& time, bool addTransferSecond);
  void LogEntry(const std::string& entry);

  InterfaceStatus& status_;
  ConsoleModes& modes_;
  DmxDevice& device_;
  OperatorPort& port_;
  ClockLog log_;
  WallClock wallClock_;
  bool busy_ = false;
  bool fetchNext_ = false;
  bool lastEntryLogged_ = false;
  std::string deviceTime_ = "Time";  // as Open leaves it
  std::string adj_;
  std::string pcTime_;
  std::string openingCorrection_ = "153";
};

}  // namespace tavir
