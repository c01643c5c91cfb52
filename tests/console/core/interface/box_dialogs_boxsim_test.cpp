// The device clock, wireless and scene download logic against a separate tavir-boxsim process,
// through libVxUSBDMX.so: the command reports the box receives are read from its report dump, and
// the dialogs' texts and messages come from the box's real replies (good ones and faulty ones).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "common/wire_protocol.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/interface/device_clock.h"
#include "console/core/interface/scene_download.h"
#include "console/core/interface/wireless_config.h"
#include "console/core/output/usb/vxusbdmx_device.h"
#include "tests/support/box_process.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::DumpCommand;
using testing::ReadDump;
using testing::WaitFor;

// The clock poll's period.
constexpr auto kPollTick = 200ms;

// One simulated box of `product` plugged in, the console's driver connected to it, and the state
// the dialogs share with the console.
struct SimulatedBox {
  testing::TempDir dir;
  std::filesystem::path dump = dir / "reports.txt";
  testing::BoxProcess process;
  VxUsbDmxDevice device;
  InterfaceStatus status;
  ConsoleModes modes;
  testing::ScriptedOperator port;

  explicit SimulatedBox(const std::string& product, std::vector<std::string> extra = {})
      : process(TAVIR_BOXSIM_PATH, [&] {
          std::vector<std::string> args{"--socket-dir",   dir.path().string(), "--name",
                                        "box1",           "--product",         product,
                                        "--dump-reports", dump.string()};
          args.insert(args.end(), extra.begin(), extra.end());
          return args;
        }()) {}
  ~SimulatedBox() {
    device.CloseDevice();
    ::unsetenv("VXUSBDMX_SIM_DIR");
  }

  bool PlugIn() {
    if (!process.running() || !WaitFor([&] { return std::filesystem::exists(dir / "box1.sock"); }))
      return false;
    ::setenv("VXUSBDMX_SIM_DIR", dir.path().c_str(), 1);
    if (device.OpenDevice() != 1 || !WaitFor([&] { return device.GetUsbStatus() == 1; })) return false;
    status.usbConnected = true;
    // The driver opens with the output-mode command and its settling pause; streaming follows.
    return WaitFor([&] { return !ReadDump(dump).slices.empty(); });
  }

  // Runs one button's action and waits until the box has taken the `reports` command reports it
  // sends. The link keeps one command at a time, so an operator's clicks are never closer than that.
  void Press(const std::function<void()>& action, std::size_t reports = 1) {
    const std::size_t before = ReadDump(dump).hardCommands.size();
    action();
    WaitFor([&] { return ReadDump(dump).hardCommands.size() >= before + reports; });
  }

  // The reports among `commands` the box has received so far, in order.
  std::vector<DumpCommand> Received(std::initializer_list<std::uint8_t> commands) const {
    std::vector<DumpCommand> out;
    for (auto& c : ReadDump(dump).hardCommands) {
      if (std::find(commands.begin(), commands.end(), c.command) != commands.end())
        out.push_back(std::move(c));
    }
    return out;
  }
  // Waits until the box has received `count` reports among `commands`; returns them all.
  std::vector<DumpCommand> AwaitReceived(std::initializer_list<std::uint8_t> commands,
                                         std::size_t count) const {
    std::vector<DumpCommand> seen;
    WaitFor([&] {
      seen = Received(commands);
      return seen.size() >= count;
    });
    return seen;
  }
};

Bytes Head(const DumpCommand& c, std::size_t size) {
  return Bytes(c.payload.begin(), c.payload.begin() + size);
}

// ---- device clock ----

struct ClockOnBox : SimulatedBox {
  std::time_t now = 0;
  DeviceClock clock{status, modes, device, port, ClockLog(dir.path()), [this] { return now; }};

  explicit ClockOnBox(std::vector<std::string> extra = {}) : SimulatedBox("HALDOR-1024T", std::move(extra)) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Polls as the dialog's timer does until the device time text satisfies `shown`.
  bool PollUntil(const std::function<bool(const std::string&)>& shown) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
      clock.Tick();
      if (shown(clock.deviceTimeText())) return true;
      std::this_thread::sleep_for(kPollTick);
    }
    return false;
  }
};

std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return ::timegm(&t);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

TEST(BoxDialogsOnSimulatedBox, ClockSetFromThePcAtSecond59SendsThoseBytesAndReadsBack) {
  ClockOnBox box;
  ASSERT_TRUE(box.PlugIn());
  box.now = Utc(2099, 6, 15, 10, 20, 59);  // a Monday
  box.port.QueueAsk(true);
  box.port.QueueAsk(true);
  bool shown = false;
  box.clock.DeviceClockCommand([&] {
    box.clock.Open();
    box.Press([&] { box.clock.SyncToPcCommand(); });
    const auto sets = box.AwaitReceived({wire::cmd::kClockSet}, 1);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Head(sets[0], 10), (Bytes{'R', 'T', 'C', 99, 6, 15, 10, 20, 59, 0}))
        << "year 2099 as 99, and second 59 stays 59";
    shown = box.PollUntil([](const std::string& t) { return StartsWith(t, "2099年06月15日 星期一 10:2"); });
  });
  EXPECT_TRUE(shown) << box.clock.deviceTimeText();
  EXPECT_EQ(box.clock.adjText(), "0");
  const auto polls = box.Received({wire::cmd::kClockQuery});
  EXPECT_FALSE(polls.empty()) << "the poll asks the box itself";
  EXPECT_TRUE(box.clock.lastEntryLogged());
  EXPECT_NE(testing::ReadText(box.clock.log().path())
                .find("SN:HD1024T-000001 =Set to PC TIME:2099-06-15 10:20:59 ;\r\n"),
            std::string::npos)
      << "the serial comes from the box";
}

TEST(BoxDialogsOnSimulatedBox, APollTickRightAfterEachSettingLosesNoSettingAndEveryLoggedOneReachedTheBox) {
  ClockOnBox box;
  ASSERT_TRUE(box.PlugIn());
  constexpr int kSettings = 20;
  box.port.QueueAsk(true);  // the entry's question
  for (int i = 0; i < kSettings; ++i) box.port.QueueAsk(true);
  box.clock.DeviceClockCommand([&] {
    box.clock.Open();
    for (int i = 0; i < kSettings; ++i) {
      box.now = Utc(2030, 1, 2, 3, 4, i);
      box.clock.SyncToPcCommand();
      // The dialog's timer fires at once: a clock request right behind the setting, then the fetch.
      box.clock.Tick();
      box.clock.Tick();
    }
  });
  const auto sets = box.AwaitReceived({wire::cmd::kClockSet}, kSettings);
  ASSERT_EQ(sets.size(), static_cast<std::size_t>(kSettings)) << "every setting reached the box";
  for (int i = 0; i < kSettings; ++i) {
    EXPECT_EQ(sets[static_cast<std::size_t>(i)].payload[8], i + 1) << "setting " << i << ", one second ahead";
  }
  const std::string log = testing::ReadText(box.clock.log().path());
  std::size_t entries = 0;
  for (std::size_t at = log.find("=Set to PC TIME:"); at != std::string::npos;
       at = log.find("=Set to PC TIME:", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, static_cast<std::size_t>(kSettings));
  EXPECT_GE(box.Received({wire::cmd::kClockQuery}).size(), static_cast<std::size_t>(kSettings) / 2)
      << "the poll asked the box between the settings";
}

TEST(BoxDialogsOnSimulatedBox, ClockByHandCorrectionAndResetReachTheBoxAsSent) {
  ClockOnBox box;
  ASSERT_TRUE(box.PlugIn());
  box.now = Utc(2026, 12, 13, 9, 0, 0);
  for (int i = 0; i < 3; ++i) box.port.QueueAsk(true);
  box.port.QueueAsk(true);  // the entry's question
  bool corrected = false;
  bool reset = false;
  box.clock.DeviceClockCommand([&] {
    box.clock.Open();
    box.Press([&] { box.clock.SetByHandCommand(CivilTime{1999, 12, 31, 23, 59, 58}); });
    box.Press([&] { box.clock.CorrectCommand("280"); });
    // The reply carries the correction in one byte: 280 reads back as its ceiling.
    corrected = box.PollUntil([&](const std::string&) { return box.clock.adjText() == "255"; });
    box.Press([&] { box.clock.ResetCommand(); });
    reset =
        box.PollUntil([](const std::string& t) { return StartsWith(t, "2000年01月01日 星期六 00:00:0"); });
  });
  const auto sent =
      box.AwaitReceived({wire::cmd::kClockSet, wire::cmd::kClockCorrection, wire::cmd::kClockReset}, 3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].command, wire::cmd::kClockSet);
  EXPECT_EQ(Head(sent[0], 10), (Bytes{'R', 'T', 'C', 0, 12, 31, 23, 59, 58, 0}))
      << "a year before 2000 goes as 0";
  EXPECT_EQ(sent[1].command, wire::cmd::kClockCorrection);
  EXPECT_EQ(Head(sent[1], 6), (Bytes{'R', 'T', 'C', 1, 280 & 0xFF, 280 >> 8}));
  EXPECT_EQ(sent[2].command, wire::cmd::kClockReset);
  EXPECT_EQ(sent[2].payload[0], 0x55);
  EXPECT_TRUE(corrected) << "ADJ " << box.clock.adjText();
  EXPECT_TRUE(reset) << box.clock.deviceTimeText();
  EXPECT_EQ(box.clock.adjText(), "0") << "the reset clears the correction";
  EXPECT_EQ(box.port.Messages(), (std::vector<std::string>{"年份应是2000年后吧!"}));
}

TEST(BoxDialogsOnSimulatedBox, AClockReplyWithoutItsTagLeavesTheDeviceTimeAlone) {
  ClockOnBox box({"--fault", "clock-tag"});
  ASSERT_TRUE(box.PlugIn());
  box.port.QueueAsk(true);
  box.clock.DeviceClockCommand([&] {
    box.clock.Open();
    // Several request/fetch rounds, each answered without "RTC".
    box.PollUntil([&](const std::string&) { return box.Received({wire::cmd::kClockQuery}).size() >= 3; });
    for (int i = 0; i < 4; ++i) {
      box.clock.Tick();
      std::this_thread::sleep_for(kPollTick);
    }
  });
  EXPECT_GE(box.Received({wire::cmd::kClockQuery}).size(), 3u);
  EXPECT_EQ(box.clock.deviceTimeText(), "Time");
  EXPECT_EQ(box.clock.adjText(), "");
}

// ---- 2.4G wireless ----

struct WirelessOnBox : SimulatedBox {
  WirelessConfig wireless{status, modes, device, port};
  explicit WirelessOnBox(std::vector<std::string> extra = {})
      : SimulatedBox("Vx-USBDMX-2.4G", std::move(extra)) {}
  // Opens the dialog as the entry does and runs `inDialog` while it is open.
  void InDialog(const std::function<void()>& inDialog) {
    port.QueueAsk(true);
    wireless.WirelessCommand([&] {
      // The dialog's opening timer.
      do {
        std::this_thread::sleep_for(300ms);
      } while (wireless.OpeningTick());
      inDialog();
    });
  }
};

constexpr std::initializer_list<std::uint8_t> kWirelessCommands = {
    wire::cmd::kWirelessOn,       wire::cmd::kWirelessOff,      wire::cmd::kWirelessWriteAll,
    wire::cmd::kWirelessChannel,  wire::cmd::kWirelessRate,     wire::cmd::kWirelessPower,
    wire::cmd::kWirelessPassword, wire::cmd::kWirelessQuery,    wire::cmd::kWirelessHopping,
    wire::cmd::kWirelessManual,   wire::cmd::kWirelessDeviceId, wire::cmd::kWirelessUpdate,
    wire::cmd::kWirelessFactory};

TEST(BoxDialogsOnSimulatedBox, WirelessButtonsSendTheirReportsAndTheReadShowsTheBoxsState) {
  WirelessOnBox box;
  ASSERT_TRUE(box.PlugIn());
  box.port.QueueAsk(true);  // write all
  box.InDialog([&] {
    // The simulated box starts with its factory settings: its radio works.
    EXPECT_EQ(box.port.Messages(), (std::vector<std::string>{"读取无线参数成功!"}));
    box.Press([&] { box.wireless.SetManualChannel(true); });
    box.wireless.SelectChannel(77);
    box.Press([&] { box.wireless.SendChannel(); });
    box.wireless.SelectRate(2);
    box.Press([&] { box.wireless.SendRate(); });
    box.wireless.SelectPower(1);
    box.Press([&] { box.wireless.SendPower(); });
    box.wireless.SelectDeviceId(16);
    box.Press([&] { box.wireless.SendDeviceId(); });
    box.Press([&] { box.wireless.SetRadio(true); });
    box.Press([&] { box.wireless.WriteAllCommand("0102030405"); });
    box.Press([&] { box.wireless.ReadCommand(); });
  });
  const auto sent = box.Received(kWirelessCommands);
  const std::vector<Bytes> expected = {
      {wire::cmd::kWirelessQuery},
      {wire::cmd::kWirelessQuery},
      {wire::cmd::kWirelessManual},
      {wire::cmd::kWirelessChannel, 77, 0xFF - 77},
      {wire::cmd::kWirelessRate, 2, 0xFF - 2},
      {wire::cmd::kWirelessPower, 1, 0xFF - 1},
      {wire::cmd::kWirelessDeviceId, 16, 0xFF - 16},
      {wire::cmd::kWirelessOn},
      // on, reserved, manual, id 16, channel 77, rate 2, power 1, password 01 02 03 04 05, sum
      {wire::cmd::kWirelessWriteAll, 1, 0, 1, 16, 77, 2, 1, 1, 2, 3, 4, 5, 1 + 1 + 16 + 77 + 2 + 1 + 15},
      {wire::cmd::kWirelessQuery}};
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    Bytes got{sent[i].command};
    got.insert(got.end(), sent[i].payload.begin(),
               sent[i].payload.begin() + static_cast<long>(expected[i].size() - 1));
    EXPECT_EQ(got, expected[i]) << "report " << i;
  }
  WirelessSettings read;
  read.manualChannel = 1;
  read.deviceId = 16;
  read.channel = 77;
  read.rate = 2;
  read.power = 1;
  read.password = {1, 2, 3, 4, 5};
  EXPECT_EQ(box.wireless.settings(), read) << "the read shows what the box keeps";
  EXPECT_EQ(box.port.Messages().back(), "读取无线参数成功!") << "the radio is on now";
  EXPECT_FALSE(box.wireless.passwordControlsEnabled());
  EXPECT_TRUE(box.wireless.channelControlsEnabled());
}

TEST(BoxDialogsOnSimulatedBox, PasswordsReadBackFromTheBox) {
  WirelessOnBox box;
  ASSERT_TRUE(box.PlugIn());
  std::vector<std::string> readBack;
  box.InDialog([&] {
    box.port.Clear();
    box.wireless.SetPasswordCommand("0102030409", "0102030408");  // differ in the last digit
    box.Press([&] { box.wireless.SetPasswordCommand("0102030409", "0102030409"); });
    box.wireless.ReadPasswordCommand();
    box.Press([&] { box.wireless.SetPasswordCommand("3857190463", "3857190463"); });
    box.wireless.ReadPasswordCommand();
  });
  const auto passwords = box.Received({wire::cmd::kWirelessPassword});
  ASSERT_EQ(passwords.size(), 2u) << "the mismatch sends nothing";
  EXPECT_EQ(Head(passwords[0], 6), (Bytes{1, 2, 3, 4, 9, 19}));
  EXPECT_EQ(Head(passwords[1], 6),
            (Bytes{38, 57, 19, 4, 63, static_cast<std::uint8_t>(38 + 57 + 19 + 4 + 63)}));
  EXPECT_EQ(box.port.Messages(),
            (std::vector<std::string>{"2次输入的密码不一致！", "请记住配对密码:0102030409",
                                      "读取密码成功！当前密码为:12349", "请记住配对密码:3857190463",
                                      "读取密码成功！当前密码为:出厂特定密码！"}))
      << "pairs starting with 0 read back as five digits, never as the factory password";
}

TEST(BoxDialogsOnSimulatedBox, AWirelessReplyWithABadSumIsIgnored) {
  WirelessOnBox box({"--fault", "wireless-sum"});
  ASSERT_TRUE(box.PlugIn());
  box.InDialog([&] {
    box.Press([&] { box.wireless.SetManualChannel(true); });
    box.wireless.SelectChannel(9);
    box.Press([&] { box.wireless.SendChannel(); });
    box.wireless.ReadCommand();
    box.wireless.ReadPasswordCommand();
  });
  EXPECT_GE(box.Received({wire::cmd::kWirelessQuery}).size(), 4u)
      << "two opening requests, the read, the password read";
  EXPECT_TRUE(box.port.Messages().empty()) << "no read message, no password shown";
  WirelessSettings kept;
  kept.manualChannel = 1;
  kept.channel = 9;
  EXPECT_EQ(box.wireless.settings(), kept) << "the dialog keeps its own selection";
}

TEST(BoxDialogsOnSimulatedBox, TheBoxStartsAndResetsToTheFactoryStateTheDialogShows) {
  WirelessOnBox box;
  ASSERT_TRUE(box.PlugIn());
  box.port.QueueAsk(true);  // write all
  box.port.QueueAsk(true);  // factory reset
  WirelessSettings shownAtOpening;
  WirelessSettings shownAfterReset;
  WirelessSettings readAfterReset;
  box.InDialog([&] {
    shownAtOpening = box.wireless.settings();
    box.wireless.SelectDeviceId(7);
    box.wireless.SelectRate(0);
    box.Press([&] { box.wireless.WriteAllCommand("1111111111"); });
    box.Press([&] { box.wireless.FactoryResetCommand(); });
    shownAfterReset = box.wireless.settings();
    box.wireless.ReadCommand();
    readAfterReset = box.wireless.settings();
    box.wireless.ReadPasswordCommand();
  });
  const auto sent = box.Received({wire::cmd::kWirelessWriteAll, wire::cmd::kWirelessFactory});
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].command, wire::cmd::kWirelessFactory);
  // The dialog keeps the password it last read (it shows none); the box's is the factory one.
  shownAfterReset.password = PasswordBytes(kFactoryPairingPassword);
  EXPECT_EQ(readAfterReset, shownAfterReset) << "the box holds what the dialog shows after the reset";
  EXPECT_EQ(shownAtOpening, shownAfterReset) << "and a new box starts with it";
  EXPECT_EQ(box.port.Messages().back(), "读取密码成功！当前密码为:出厂特定密码！");
}

// ---- scene download ----

TEST(BoxDialogsOnSimulatedBox, SceneDownloadSendsModeAndTimesInTheSaveReport) {
  struct Case {
    StoredSceneMode mode;
    int holdItem;
    int fadeItem;
    Bytes saved;  // "SAVEDMX", fade low, fade high, hold low, hold high, mode
  };
  const Case cases[] = {
      {StoredSceneMode::Loop,
       2,
       0,
       {'S', 'A', 'V', 'E', 'D', 'M', 'X', 0, 0, 3, 0, 2}},  // hold 0.3 s, fade 0
      {StoredSceneMode::Static,
       27,
       28,
       {'S', 'A', 'V', 'E', 'D', 'M', 'X', 232, 3, 232, 3, 0}},  // 100 s each
      {StoredSceneMode::FadeIn, 9, 10, {'S', 'A', 'V', 'E', 'D', 'M', 'X', 10, 0, 10, 0, 1}},
  };
  for (const Case& c : cases) {
    SimulatedBox box("HALDOR-1024T");
    ASSERT_TRUE(box.PlugIn());
    SceneDownload download(box.status, box.modes, box.device, box.port);
    box.port.QueueAsk(true);
    download.DownloadSceneCommand([&] {
      download.Open();
      download.SetMode(c.mode);
      download.SelectHoldItem(c.holdItem);
      download.SelectFadeItem(c.fadeItem);
      download.DownloadCommand();
    });
    const auto saves = box.AwaitReceived({wire::cmd::kSaveScene}, 1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(Head(saves[0], c.saved.size()), c.saved) << "hold item " << c.holdItem;
    EXPECT_EQ(box.port.Messages(), (std::vector<std::string>{"下载完成! USB-DMX512会重启 !"}));
  }
}

}  // namespace
}  // namespace tavir
