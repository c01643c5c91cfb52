#include "console/core/interface/device_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/core/interface/clock_reply.h"
#include "tests/console/core/interface/box_rig.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::BoxRig;
using Bytes = std::vector<std::uint8_t>;

// 2026-12-13 06:30:59 UTC, a Sunday.
constexpr std::time_t kNow = 1'797'143'459;

struct ClockRig : BoxRig {
  testing::TempDir folder;
  std::time_t now = kNow;
  DeviceClock clock{status, modes, device, port, ClockLog(folder.path()), [this] { return now; }};

  explicit ClockRig(const char* product = "HALDOR-1024T") : BoxRig(product) {
    // The log and the PC time are local times; the tests read them in UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  std::string Log() const { return testing::ReadText(clock.log().path()); }
};

TEST(DeviceClock, TheMenuEntryChecksBoxModelAnswerAndModeBeforeCommandMode) {
  struct Case {
    const char* product;
    bool connected;
    std::optional<bool> answer;  // nothing: not asked
    bool inputMode;
    const char* message;  // nothing when the dialog opens
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"HALDOR-1024T", false, {}, false, "未找到USB-DMX512 !", {}},
      {"Vx-USBDMX-2.4G", true, {}, false, "这型号不支持RTC!", {30}},
      {"HALDOR-1024", true, {}, false, "这型号不支持RTC!", {30}},
      {"HALDOR-PT2", true, false, false, nullptr, {30}},
      {"HALDOR-1024T", true, true, true, "请先设置为：DMX-->OUT模式 !", {30}},
      {"haldor-prt", true, true, false, nullptr, {30, 100, 101}},
      {"Haldor-1024T-SD", true, true, false, nullptr, {30, 100, 101}},
  };
  for (const Case& c : cases) {
    ClockRig rig(c.product);
    if (!c.connected) rig.Unplug();
    rig.modes.inputMode = c.inputMode;
    if (c.answer) rig.port.QueueAsk(*c.answer);
    std::vector<int> codesWhenShown;
    rig.clock.DeviceClockCommand([&] { codesWhenShown = rig.device.CommandCodes(); });
    EXPECT_EQ(rig.device.CommandCodes(), c.codes) << c.product;
    if (c.answer) {
      EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"确定要 设置设备的实时时钟吗 ?将暂停输出！"}));
    }
    if (c.message != nullptr) {
      EXPECT_EQ(rig.port.LastMessage().text, c.message) << c.product;
      EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
    } else {
      EXPECT_TRUE(rig.port.Messages().empty()) << c.product;
    }
    const bool opened = c.codes.size() == 3;
    const std::vector<int> expectedWhenShown = opened ? std::vector<int>{30, 100} : std::vector<int>{};
    EXPECT_EQ(codesWhenShown, expectedWhenShown) << "shown in command mode";
  }
}

TEST(DeviceClock, PollsRequestThenFetchAndShowsTheBoxTime) {
  ClockRig rig;
  rig.clock.Open();
  EXPECT_EQ(rig.clock.deviceTimeText(), "Time");
  EXPECT_EQ(rig.clock.openingCorrectionText(), "153");
  rig.device.SetReply(203, {26, 12, 13, 0, 6, 30, 59, 153, 0, 0}, 1);
  rig.clock.Tick();
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{202}));
  EXPECT_EQ(rig.clock.deviceTimeText(), "Time") << "the request tick shows nothing new";
  EXPECT_EQ(rig.clock.pcTimeText(), "2026-12-13 06:30:59");
  rig.clock.Tick();
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{202, 203}));
  EXPECT_EQ(rig.clock.deviceTimeText(), "2026年12月13日 星期日 06:30:59");
  EXPECT_EQ(rig.clock.adjText(), "153");

  struct Case {
    Bytes reply;
    int result;
    const char* shown;
  };
  const Case cases[] = {
      {{99, 1, 2, 6, 0, 0, 0, 0, 0, 0}, 1, "2099年01月02日 星期六 00:00:00"},
      {{0, 1, 1, 1, 23, 5, 7, 12, 0, 0}, 1, "2000年01月01日 星期一 23:05:07"},
      {{1, 1, 1, 7, 0, 0, 0, 0, 0, 0}, 1, "2000年01月01日 星期一 23:05:07"},  // no eighth weekday
      {{5, 5, 5, 3, 5, 5, 5, 5, 0, 0}, 0, "2000年01月01日 星期一 23:05:07"},  // no reply
  };
  for (const Case& c : cases) {
    rig.device.SetReply(203, c.reply, c.result);
    rig.clock.Tick();
    rig.clock.Tick();
    EXPECT_EQ(rig.clock.deviceTimeText(), c.shown);
  }
  rig.now += 61;
  rig.Unplug();
  rig.clock.Tick();
  EXPECT_EQ(rig.clock.deviceTimeText(), "未找到 带定时的USB设备！");
  EXPECT_EQ(rig.clock.pcTimeText(), "2026-12-13 06:32:00");
}

TEST(DeviceClock, SyncSendsThePcTimeOneSecondAheadBelow59AndLogsIt) {
  struct Case {
    std::time_t now;
    Bytes sent;
    const char* logged;
  };
  const Case cases[] = {
      {kNow, {26, 12, 13, 6, 30, 59, 0}, "2026-12-13 06:30:59"},         // :59 stays 59
      {kNow - 29, {26, 12, 13, 6, 30, 31, 0}, "2026-12-13 06:30:30"},    // :30 goes as 31
      {4'086'547'200, {99, 7, 1, 0, 0, 1, 0}, "2099-07-01 00:00:00"},    // 2099
      {915'148'800 + 3600, {0, 1, 1, 1, 0, 1, 0}, "1999-01-01 01:00:00"},  // before 2000
  };
  for (const Case& c : cases) {
    ClockRig rig;
    rig.now = c.now;
    rig.port.QueueAsk(true);
    rig.clock.SyncToPcCommand();
    EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"你确定要 同步电脑时间吗 ?"}));
    EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{201, 31}));
    EXPECT_EQ(rig.Payloads(201, 7), (std::vector<Bytes>{c.sent})) << c.logged;
    EXPECT_EQ(rig.Log(), std::string("SN:HD1024T-000042 =Set to PC TIME:") + c.logged + " ;\r\n");
    EXPECT_TRUE(rig.clock.lastEntryLogged());
  }
}

TEST(DeviceClock, EachOpeningShowsTimeUntilItsOwnFirstReading) {
  ClockRig rig;
  rig.clock.Open();
  rig.device.SetReply(203, {26, 12, 13, 0, 6, 30, 59, 153, 0, 0}, 1);
  rig.clock.Tick();
  rig.clock.Tick();
  ASSERT_EQ(rig.clock.deviceTimeText(), "2026年12月13日 星期日 06:30:59");
  ASSERT_EQ(rig.clock.adjText(), "153");

  rig.device.SetReply(203, {}, 0);  // the box does not answer this time
  rig.clock.Open();
  EXPECT_EQ(rig.clock.deviceTimeText(), "Time") << "not the time read at the previous opening";
  EXPECT_EQ(rig.clock.adjText(), "");
  rig.clock.Tick();
  rig.clock.Tick();
  EXPECT_EQ(rig.clock.deviceTimeText(), "Time");
}

TEST(DeviceClock, OnlyASettingTheBoxTookIsLogged) {
  struct Case {
    int result;  // of the setting command
    bool logged;
  };
  for (const Case& c : {Case{2, true}, Case{0, false}}) {
    for (const bool byHand : {false, true}) {
      ClockRig rig;
      rig.device.SetReply(201, {}, c.result);
      // The log must not have the entry while the setting is being sent.
      bool loggedDuringSetting = true;
      rig.device.onCommand = [&](int code) {
        if (code == 201) loggedDuringSetting = std::filesystem::exists(rig.clock.log().path());
      };
      rig.port.QueueAsk(true);
      if (byHand) {
        rig.clock.SetByHandCommand({2031, 2, 28, 23, 59, 59});
      } else {
        rig.clock.SyncToPcCommand();
      }
      EXPECT_FALSE(loggedDuringSetting);
      EXPECT_EQ(rig.clock.lastEntryLogged(), c.logged)
          << "result " << c.result << (byHand ? " by hand" : " sync");
      EXPECT_EQ(!rig.Log().empty(), c.logged);
      EXPECT_EQ(rig.device.CommandCodes(), c.logged ? (std::vector<int>{201, 31}) : (std::vector<int>{201}));
    }
  }
}

TEST(DeviceClock, SetByHandWarnsBefore2000AndAppendsToTheLog) {
  ClockRig rig;
  rig.port.QueueAsk(true);
  rig.clock.SetByHandCommand({2031, 2, 28, 23, 59, 59});
  rig.port.QueueAsk(true);
  rig.clock.SetByHandCommand({1999, 12, 31, 8, 7, 6});
  EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>(2, "你确定要 修改设备时间吗 ?")));
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"年份应是2000年后吧!"}));
  EXPECT_EQ(rig.Payloads(201, 7), (std::vector<Bytes>{{31, 2, 28, 23, 59, 59, 0}, {0, 12, 31, 8, 7, 6, 0}}));
  EXPECT_EQ(rig.Log(),
            "SN:HD1024T-000042 =Set to:2031-02-28 23:59:59 Set Time:2026-12-13 06:30:59 ;\r\n"
            "SN:HD1024T-000042 =Set to:1999-12-31 08:07:06 Set Time:2026-12-13 06:30:59 ;\r\n");
}

TEST(DeviceClock, AnEarlierLogIsKeptAndAnUnwritableOneLosesOnlyTheEntry) {
  ClockRig rig;
  {
    std::ofstream earlier(rig.clock.log().path(), std::ios::binary);
    earlier << "earlier\r\n";
  }
  rig.port.QueueAsk(true);
  rig.clock.SyncToPcCommand();
  EXPECT_EQ(rig.Log(), "earlier\r\nSN:HD1024T-000042 =Set to PC TIME:2026-12-13 06:30:59 ;\r\n");

  BoxRig box;
  DeviceClock unwritable(box.status, box.modes, box.device, box.port, ClockLog(rig.folder / "missing" / "folder"),
                         [] { return kNow; });
  box.port.QueueAsk(true);
  unwritable.SyncToPcCommand();
  EXPECT_EQ(box.device.CommandCodes(), (std::vector<int>{201, 31})) << "the setting is sent all the same";
  EXPECT_FALSE(unwritable.lastEntryLogged());
  EXPECT_FALSE(std::filesystem::exists(unwritable.log().path()));
}

TEST(DeviceClock, CorrectionAndResetCommands) {
  struct Case {
    const char* text;
    Bytes sent;
  };
  const Case cases[] = {{"153", {1, 153, 0}}, {"300", {1, 44, 1}}, {"000", {1, 0, 0}}, {"abc", {1, 0, 0}}};
  for (const Case& c : cases) {
    ClockRig rig;
    rig.port.QueueAsk(true);
    rig.clock.CorrectCommand(c.text);
    EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"你确定要 修正时钟吗?"}));
    EXPECT_EQ(rig.Payloads(204, 3), (std::vector<Bytes>{c.sent})) << c.text;
  }
  ClockRig rig;
  rig.port.QueueAsk(false);
  rig.clock.ResetCommand();
  EXPECT_TRUE(rig.device.Commands().empty());
  rig.port.QueueAsk(true);
  rig.clock.ResetCommand();
  EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>(2, "你确定要 复位时钟模块吗?")));
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{205}));
}

TEST(DeviceClock, TheCorrectionEditKeepsTo0To300) {
  EXPECT_EQ(DeviceClock::CorrectionTyped("301"), std::optional<std::string>("150"));
  EXPECT_EQ(DeviceClock::CorrectionTyped("300"), std::nullopt);
  EXPECT_EQ(DeviceClock::CorrectionTyped("99999999999999999999999"), std::optional<std::string>("150"));
  EXPECT_EQ(DeviceClock::CorrectionTyped("15"), std::nullopt);
  struct Case {
    const char* text;
    int steps;
    const char* result;
  };
  const Case cases[] = {{"153", 1, "154"},
                        {"7", 1, "008"},
                        {"300", 1, "300"},
                        {"000", -1, "000"},
                        {"10", -1, "009"},
                        {"9223372036854775807", 1, "300"},
                        {"-9223372036854775808", -1, "000"},
                        {"99999999999999999999999", -1, "299"}};
  for (const Case& c : cases) EXPECT_EQ(DeviceClock::CorrectionStepped(c.text, c.steps), c.result) << c.text;
}

TEST(DeviceClock, EveryButtonChecksTheBoxItself) {
  ClockRig rig;
  rig.Unplug();
  rig.clock.SyncToPcCommand();
  rig.clock.SetByHandCommand({2030, 1, 1, 0, 0, 0});
  rig.clock.CorrectCommand("100");
  rig.clock.ResetCommand();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>(4, "设备未连接!")));
  EXPECT_TRUE(rig.device.Commands().empty());
}

TEST(DeviceClock, ThePollKeepsOffTheLinkWhileASettingIsSent) {
  ClockRig rig;
  rig.device.onCommand = [&](int code) {
    if (code == 201) rig.clock.Tick();
  };
  rig.port.QueueAsk(true);
  rig.clock.SyncToPcCommand();
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{201, 31}));
  rig.device.onCommand = nullptr;
  rig.clock.Tick();
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{201, 31, 202}));
}

TEST(ClockReply, ReadsOnlyWholeRepliesWithAWeekday) {
  const Bytes good{26, 12, 13, 0, 6, 30, 59, 153, 0, 0};
  const auto reading = ParseClockReply(good);
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->year, 2026);
  EXPECT_EQ(reading->correction, 153);
  EXPECT_FALSE(ParseClockReply(std::span(good).first(9)).has_value());
  Bytes badDay = good;
  badDay[3] = 200;
  EXPECT_FALSE(ParseClockReply(badDay).has_value());
}

}  // namespace
}  // namespace tavir
