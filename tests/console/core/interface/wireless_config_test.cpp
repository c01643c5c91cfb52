#include "console/core/interface/wireless_config.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/console/core/interface/box_rig.h"

namespace tavir {
namespace {

using testing::BoxRig;
using Bytes = std::vector<std::uint8_t>;

// A 14-byte reply with its sum.
Bytes Reply(Bytes first13) {
  first13.push_back(static_cast<std::uint8_t>(std::accumulate(first13.begin(), first13.end(), 0u) & 0xFF));
  return first13;
}

struct WirelessRig : BoxRig {
  std::vector<std::uint32_t> sleeps;
  WirelessConfig config{status, modes, device, port, [this](std::uint32_t ms) { sleeps.push_back(ms); }};
  WirelessRig() : BoxRig("Vx-USBDMX-2.4G") {}
};

TEST(WirelessConfig, TheEntryChecksTheRadioModelAndReadsTwiceBeforeShowing) {
  struct Case {
    const char* product;
    bool connected;
    bool asked;
    const char* message;
  };
  const Case cases[] = {
      {"Vx-USBDMX-2.4G", false, false, "未找到无线USB-DMX512 !"},
      {"Vx-USBDMX512", true, false, "这型号不支持无线DMX512!"},
      {"HALDOR-1024T", true, false, "这型号不支持无线DMX512!"},
      {"vx-usbdmx-2.4g rx", true, true, nullptr},
  };
  for (const Case& c : cases) {
    WirelessRig rig;
    rig.device.SetIdentity(c.product, "WL0001", 0x0100);
    if (!c.connected) rig.Unplug();
    if (c.asked) rig.port.QueueAsk(true);
    bool shown = false;
    rig.device.SetReply(112, Reply({1, 0, 1, 3, 99, 2, 1, 1, 12, 34, 56, 78, 90}), 1);
    rig.config.WirelessCommand([&] {
      shown = true;
      EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{30, 100, 111})) << "the opening read request";
      EXPECT_TRUE(rig.config.OpeningTick());
      EXPECT_FALSE(rig.config.OpeningTick()) << "the timer stops after the read";
    });
    EXPECT_EQ(shown, c.asked) << c.product;
    if (c.message != nullptr) {
      EXPECT_EQ(rig.port.LastMessage().text, c.message);
      EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
      continue;
    }
    EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"确定要 设置无线参数吗 ?"}));
    EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{30, 100, 111, 111, 112, 101}));
    EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"读取无线参数成功!"}));
    const WirelessSettings expected{1, 1, 3, 99, 2, 1, {12, 34, 56, 78, 90}};
    EXPECT_EQ(rig.config.settings(), expected);
    EXPECT_TRUE(rig.config.channelControlsEnabled());
  }
}

TEST(WirelessConfig, ReadAndShowTakesEveryReplyWithAGoodSum) {
  struct Case {
    Bytes reply;
    int result;
    const char* message;  // nothing: the dialog stays as it was, silently
  };
  const Bytes good = Reply({0, 0, 0, 16, 125, 0, 0, 1, 1, 2, 3, 4, 5});
  Bytes badSum = good;
  badSum[13] ^= 1;
  const Case cases[] = {
      {good, 1, "读取无线参数成功!"},
      {Reply({1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0}), 1, "无线有故障！"},
      {badSum, 1, nullptr},
      {good, 0, nullptr},
      // Fields the lists do not hold are shown as the box sent them.
      {Reply({1, 0, 0, 17, 0, 0, 0, 1, 0, 0, 0, 0, 0}), 1, "读取无线参数成功!"},   // no 18th id
      {Reply({1, 0, 0, 0, 126, 0, 0, 1, 0, 0, 0, 0, 0}), 1, "读取无线参数成功!"},  // no channel 127
      {Reply({1, 0, 2, 0, 0, 3, 4, 1, 0, 0, 0, 0, 0}), 1, "读取无线参数成功!"},    // mode, rate, power
  };
  for (const Case& c : cases) {
    WirelessRig rig;
    rig.config.Open();
    const WirelessSettings before = rig.config.settings();
    rig.device.SetReply(112, c.reply, c.result);
    rig.config.ReadCommand();
    EXPECT_EQ(rig.sleeps, (std::vector<std::uint32_t>{400}));
    if (c.message == nullptr) {
      EXPECT_TRUE(rig.port.Messages().empty());
      EXPECT_EQ(rig.config.settings(), before);
    } else {
      EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{c.message}));
      const WirelessSettings& shown = rig.config.settings();
      const Bytes fields{shown.radioOn, shown.manualChannel, shown.deviceId,
                         shown.channel, shown.rate,          shown.power};
      EXPECT_EQ(fields, (Bytes{c.reply[0], c.reply[2], c.reply[3], c.reply[4], c.reply[5], c.reply[6]}));
    }
  }
}

TEST(WirelessConfig, ButtonsSendTheirCommandsWithTheSelectedIndex) {
  WirelessRig rig;
  rig.config.Open();
  rig.device.ClearRecords();
  rig.config.SelectDeviceId(7);
  rig.config.SelectChannel(125);
  rig.config.SelectRate(2);
  rig.config.SelectPower(0);
  rig.config.SelectPower(4);  // no such item: kept
  EXPECT_TRUE(rig.device.Commands().empty()) << "choosing sends nothing";
  rig.config.SendDeviceId();
  rig.config.SendChannel();
  rig.config.SendRate();
  rig.config.SendPower();
  rig.config.UpdateChannel();
  rig.config.SetRadio(false);
  rig.config.SetRadio(true);
  rig.config.SetManualChannel(true);
  rig.config.SetManualChannel(false);
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{120, 107, 108, 109, 121, 103, 102, 114, 113}));
  std::vector<int> params;
  for (const auto& c : rig.device.Commands()) params.push_back(c.param);
  EXPECT_EQ(params, (std::vector<int>{7, 125, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(rig.port.Events().empty()) << "no messages from these buttons";
}

TEST(WirelessConfig, ManualChannelFlipsTheEnablingRule) {
  WirelessRig rig;
  rig.config.Open();
  EXPECT_FALSE(rig.config.channelControlsEnabled());
  EXPECT_TRUE(rig.config.passwordControlsEnabled());
  rig.config.SetManualChannel(true);
  EXPECT_TRUE(rig.config.channelControlsEnabled());
  EXPECT_FALSE(rig.config.passwordControlsEnabled());
}

TEST(WirelessConfig, WriteAllSendsTheBlockWithItsSum) {
  WirelessRig rig;
  rig.config.Open();
  rig.device.ClearRecords();
  rig.config.SelectDeviceId(2);
  rig.config.SelectChannel(10);
  rig.port.QueueAsk(true);
  rig.config.WriteAllCommand("1234567");  // the missing digits give 0
  EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"确定要设置 全部-->无线参数吗 ？"}));
  const Bytes block{1, 0, 0, 2, 10, 1, 3, 12, 34, 56, 7, 0};
  Bytes expected = block;
  expected.push_back(static_cast<std::uint8_t>(std::accumulate(block.begin(), block.end(), 0u) & 0xFF));
  EXPECT_EQ(rig.Payloads(106, 13), (std::vector<Bytes>{expected}));

  rig.port.QueueAsk(false);
  rig.config.WriteAllCommand("1234567890");
  rig.Unplug();
  rig.config.WriteAllCommand("1234567890");
  EXPECT_EQ(rig.port.LastMessage().text, "未找到USB-DMX512 !");
  EXPECT_EQ(rig.port.LastMessage().caption, "信息提示");
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{106}));
}

TEST(WirelessConfig, SettingThePasswordChecksLengthAndRepetition) {
  struct Case {
    const char* password;
    const char* repeat;
    const char* message;
    std::vector<Bytes> sent;
  };
  const Case cases[] = {
      {"123456789", "123456789", "不够10位密码，请输入10位密码！", {}},
      {"1234567890", "1234567891", "2次输入的密码不一致！", {}},
      {"0102030405", "0102030405", "请记住配对密码:0102030405", {{1, 2, 3, 4, 5}}},
      {"3857190463", "3857190463", "请记住配对密码:3857190463", {{38, 57, 19, 4, 63}}},
  };
  for (const Case& c : cases) {
    WirelessRig rig;
    rig.config.SetPasswordCommand(c.password, c.repeat);
    EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(rig.Payloads(110, 5), c.sent) << c.password;
  }
}

TEST(WirelessConfig, ThePasswordReadNamesTheFactoryPasswordOnly) {
  struct Case {
    Bytes password;
    const char* message;
  };
  const Case cases[] = {
      {{38, 57, 19, 4, 63}, "读取密码成功！当前密码为:出厂特定密码！"},
      {{1, 2, 3, 4, 5}, "读取密码成功！当前密码为:12345"},  // pairs below 10 read back short
      {{38, 57, 19, 4, 64}, "读取密码成功！当前密码为:385719464"},
      {{3, 85, 71, 90, 46}, "读取密码成功！当前密码为:385719046"},
      {{99, 99, 99, 99, 99}, "读取密码成功！当前密码为:9999999999"},
  };
  for (const Case& c : cases) {
    WirelessRig rig;
    Bytes reply{1, 0, 0, 0, 50, 1, 3, 1};
    reply.insert(reply.end(), c.password.begin(), c.password.end());
    rig.device.SetReply(112, Reply(reply), 1);
    rig.config.ReadPasswordCommand();
    EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{111, 112}));
    EXPECT_EQ(rig.sleeps, (std::vector<std::uint32_t>{400}));
    EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{c.message}));
  }
  WirelessRig bad;
  Bytes reply = Reply({1, 0, 0, 0, 50, 1, 3, 1, 38, 57, 19, 4, 63});
  reply[13] ^= 0x80;
  bad.device.SetReply(112, reply, 1);
  bad.config.ReadPasswordCommand();
  EXPECT_TRUE(bad.port.Messages().empty()) << "a wrong sum shows nothing";
}

TEST(WirelessConfig, FactoryResetShowsTheFactoryStateWithoutReadingIt) {
  WirelessRig rig;
  rig.config.Open();
  rig.config.SelectDeviceId(9);
  rig.config.SelectRate(0);
  rig.config.SetRadio(false);
  rig.device.ClearRecords();
  rig.port.QueueAsk(false);
  rig.config.FactoryResetCommand();
  EXPECT_TRUE(rig.device.Commands().empty());
  rig.port.QueueAsk(true);
  rig.config.FactoryResetCommand();
  EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>(2, "确定要恢复出厂设置吗 ？")));
  EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{168}));
  const WirelessSettings factory{1, 1, 0, 50, 1, 3, {}};
  EXPECT_EQ(rig.config.settings(), factory);
  EXPECT_TRUE(rig.config.channelControlsEnabled());
}

TEST(WirelessSettings, PasswordTextsAndBytes) {
  EXPECT_EQ(PasswordBytes("3857190463"), (PairingPassword{38, 57, 19, 4, 63}));
  EXPECT_EQ(PasswordBytes("12a4"), (PairingPassword{12, 0, 0, 0, 0}));
  EXPECT_EQ(PasswordBytes(""), (PairingPassword{}));
  EXPECT_EQ(PasswordText({38, 57, 19, 4, 63}), "385719463") << "values, not pairs of digits";
  EXPECT_EQ(PasswordText(PasswordBytes("0909090909")), "99999");
  EXPECT_FALSE(ParseWirelessReply(Bytes(13, 0)).has_value()) << "a short reply";
}

}  // namespace
}  // namespace tavir
