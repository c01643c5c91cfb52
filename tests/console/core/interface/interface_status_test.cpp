#include <gtest/gtest.h>

#include "console/core/interface/status_poll.h"
#include "console/core/interface/work_mode.h"
#include "tests/console/core/support/engine_rig.h"

namespace tavir {
namespace {

using testing::EngineRig;

constexpr std::time_t kSeen = 1'700'000'000;

std::string LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct PollRig : EngineRig {
  StatusPoll poll{status, *show, device, [] { return kSeen; }};
  PollRig() {
    status.knownModel = false;
    show->universeCount = 1;
    poll.SetEvents(&events);
  }
};

TEST(StatusPoll, ProductStringsDecideModelAndUniverses) {
  struct Case {
    const char* product;
    bool known;
    int universes;
  };
  const Case cases[] = {{"HALDOR-1024T", true, 2}, {"haldor-1024", true, 2},    {"HALDOR-512", true, 1},
                        {"Vx-USBDMX512", true, 1}, {"vx-usbdmx mini", true, 1}, {"Vx-USB", false, 1},
                        {"DMX-Box 2000", false, 1}};
  for (const Case& c : cases) {
    PollRig rig;
    rig.device.SetConnected(true);
    rig.device.SetIdentity(c.product, "SN0001", 0x0102);
    rig.poll.Tick(false);
    EXPECT_EQ(rig.status.knownModel.load(), c.known) << c.product;
    EXPECT_EQ(rig.show->universeCount.load(), c.universes) << c.product;
    bool enabled = false;
    for (const auto& command : rig.device.Commands()) enabled |= command.code == 60 && command.param == 1;
    EXPECT_EQ(enabled, c.universes == 2) << c.product << ": universe 1 enabled in the driver";
    EXPECT_EQ(rig.poll.statusText(),
              std::string("型号:") + c.product + " V1.2\r\nSN:SN0001\r\n (" + LocalTime(kSeen) + ")")
        << "the model is shown even when unknown";
    EXPECT_TRUE(rig.poll.iconConnected());
  }
}

TEST(StatusPoll, IdentifiesOncePerPlugInAndFollowsUnplugWithinATick) {
  PollRig rig;
  int firstTicks = 0;
  rig.poll.SetFirstTickHook([&] { ++firstTicks; });
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(), "未找到USB-NET-DMX512 !");
  EXPECT_FALSE(rig.poll.iconConnected());

  rig.device.SetConnected(true);
  rig.device.SetIdentity("HALDOR-1024T", "ABCDEF12", 0x0300);
  rig.poll.Tick(true);
  EXPECT_TRUE(rig.status.usbConnected.load());
  EXPECT_TRUE(rig.status.windowMinimised.load());
  const std::size_t commands = rig.device.Commands().size();
  rig.poll.Tick(false);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.device.Commands().size(), commands) << "no identification while nothing changes";

  rig.device.SetConnected(false);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(), "未找到USB-NET-DMX512 !");
  EXPECT_FALSE(rig.status.knownModel.load());
  EXPECT_FALSE(rig.poll.iconConnected());
  EXPECT_EQ(firstTicks, 1);
}

TEST(StatusPoll, ShortSerialKeepsTheStatusTextButTheIconChanges) {
  PollRig rig;
  rig.poll.Tick(false);
  rig.device.SetConnected(true);
  rig.device.SetIdentity("Vx-USBDMX", "12345", 0x0101);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(), "未找到USB-NET-DMX512 !");
  EXPECT_TRUE(rig.poll.iconConnected());
  EXPECT_TRUE(rig.status.knownModel.load());
}

TEST(StatusPoll, ANetworkBoxCountsAsAKnownTwoUniverseDevice) {
  PollRig rig;
  rig.status.artNetConnected = true;
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(), "Art-Net设备已连接!");
  EXPECT_TRUE(rig.status.knownModel.load());
  EXPECT_EQ(rig.show->universeCount.load(), 2);
  EXPECT_TRUE(rig.poll.iconConnected());

  // Unplugging a USB box later shows the network box again.
  rig.device.SetConnected(true);
  rig.device.SetIdentity("Vx-USBDMX512", "SN0001", 0x0102);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.show->universeCount.load(), 1);
  rig.device.SetConnected(false);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(), "Art-Net设备已连接!");
  EXPECT_EQ(rig.show->universeCount.load(), 2);
}

TEST(StatusPoll, ANetworkBoxAppearingWithoutAUsbBoxDoesNotIdentifyAgain) {
  for (const bool usbBox : {false, true}) {
    PollRig rig;
    rig.device.SetConnected(usbBox);
    rig.device.SetIdentity("HALDOR-512", "SN0001", 0x0102);
    rig.poll.Tick(false);
    const std::string shown = rig.poll.statusText();
    const std::size_t commands = rig.device.Commands().size();
    rig.status.artNetConnected = true;  // the network engine found a box meanwhile
    rig.poll.Tick(false);
    rig.status.artNetConnected = false;
    rig.poll.Tick(false);
    EXPECT_EQ(rig.device.Commands().size(), commands) << "USB box " << usbBox;
    EXPECT_EQ(rig.poll.statusText(), shown) << "USB box " << usbBox;
    EXPECT_EQ(rig.show->universeCount.load(), 1) << "USB box " << usbBox;
    EXPECT_EQ(rig.status.knownModel.load(), usbBox) << "USB box " << usbBox;
  }
}

TEST(StatusPoll, TheBoxsStringsAreDecodedFromGbk) {
  PollRig rig;
  rig.device.SetConnected(true);
  // "HALDOR-1024T 灯光" and the serial "序列号001234", as GBK bytes.
  rig.device.SetIdentity("HALDOR-1024T \xB5\xC6\xB9\xE2", "\xD0\xF2\xC1\xD0\xBA\xC5" "001234", 0x0102);
  rig.poll.Tick(false);
  EXPECT_EQ(rig.poll.statusText(),
            "型号:HALDOR-1024T 灯光 V1.2\r\nSN:序列号001234\r\n (" + LocalTime(kSeen) + ")");
  EXPECT_EQ(rig.show->universeCount.load(), 2);
  EXPECT_TRUE(rig.status.knownModel.load());
}

TEST(StatusPoll, KnownModelGatesTheOutputPump) {
  PollRig rig;
  rig.poll.Tick(false);
  rig.pump.SendOutput();
  EXPECT_TRUE(rig.device.Frames().empty());
  rig.device.SetConnected(true);
  rig.device.SetIdentity("HALDOR-1024T", "ABCDEF", 0x0100);
  rig.poll.Tick(false);
  rig.pump.SendOutput();
  EXPECT_EQ(rig.device.Frames().size(), 2u);
}

struct ModeRig : EngineRig {
  std::vector<std::uint32_t> sleeps;
  WorkModeCommands commands{status, modes, *show, device, engine, port, [this](std::uint32_t ms) { sleeps.push_back(ms); }};
  ModeRig() { commands.SetEvents(&events); }
};

TEST(WorkMode, WithoutAnyDeviceTheCommandsOnlySaySo) {
  ModeRig rig;
  rig.commands.OutputModeCommand();
  rig.commands.InputModeCommand();
  ASSERT_EQ(rig.port.Events().size(), 2u);
  EXPECT_EQ(rig.port.Events()[0].text, "未找到USB-DMX512或Art-Net网络设备 !");
  EXPECT_EQ(rig.port.Events()[0].caption, "TAVIR");
  EXPECT_EQ(rig.port.Events()[1].text, "未找到USB-NET-DMX512设备 !");
  EXPECT_EQ(rig.port.Events()[1].caption, "TAVIR");
  EXPECT_TRUE(rig.device.Commands().empty());
}

TEST(WorkMode, CancellingInputModeChangesNothing) {
  ModeRig rig;
  rig.status.usbConnected = true;
  rig.device.SetConnected(true);
  rig.Load({{100, 0, {10}}});
  rig.engine.Play();
  rig.port.QueueAsk(false);
  rig.commands.InputModeCommand();
  EXPECT_EQ(rig.port.Questions(),
            (std::vector<std::string>{"你要设置软件和USB-DMX512 为接收外部控台DMX输入模式 ？网络版要开网络功能"}));
  EXPECT_FALSE(rig.modes.inputMode.load());
  EXPECT_EQ(rig.events.modeLabel, "");
  EXPECT_TRUE(rig.device.Commands().empty());
  EXPECT_EQ(rig.engine.playState(), PlayState::Playing);
}

TEST(WorkMode, InputModeStopsPlaybackSwitchesTheBoxAndCopiesWhatItReceived) {
  ModeRig rig;
  rig.device.SetConnected(true);
  rig.status.artNetConnected = true;  // either connection will do
  UniverseBuffer received0{}, received1{};
  received0.fill(33);
  received1.fill(44);
  rig.device.SetReceived(0, received0);
  rig.device.SetReceived(1, received1);
  rig.Load({{100, 0, {10}}});
  rig.engine.Play();
  rig.port.QueueAsk(true);
  rig.commands.InputModeCommand();
  EXPECT_EQ(rig.engine.playState(), PlayState::Stopped);
  EXPECT_TRUE(rig.modes.inputMode.load());
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{5, 23, 41}));
  EXPECT_EQ(rig.events.modeLabel, "DMX-->IN模式!");
  EXPECT_EQ(rig.sleeps, (std::vector<std::uint32_t>{100}));
  EXPECT_EQ(rig.show->inputUniverses()[0][0], 33);
  EXPECT_EQ(rig.show->inputUniverses()[1][511], 44);
  EXPECT_EQ(rig.events.inputFaderRefreshes.load(), 1);

  // Back to output mode.
  rig.device.ClearRecords();
  rig.port.QueueAsk(true);
  rig.commands.OutputModeCommand();
  EXPECT_EQ(rig.port.Questions().back(), "你要设置软件或USB-DMX512 为DMX512控台输出模式 ？");
  EXPECT_FALSE(rig.modes.inputMode.load());
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{4}));
  EXPECT_EQ(rig.events.modeLabel, "DMX-->OUT模式!");
  EXPECT_EQ(rig.events.faderRefreshes.load() > 0, true);
}

TEST(WorkMode, UsbWatchdogCommandsAreBracketedByCommandMode) {
  struct Case {
    bool win8;
    int code;
  };
  for (const Case c : {Case{false, 51}, Case{true, 50}}) {
    ModeRig rig;
    rig.device.SetConnected(true);
    rig.commands.UsbWatchdogCommand(c.win8);
    EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{100, c.code, 101}));
    EXPECT_EQ(rig.sleeps, (std::vector<std::uint32_t>{400, 100}));
    EXPECT_TRUE(rig.port.Events().empty());
  }
}

}  // namespace
}  // namespace tavir
