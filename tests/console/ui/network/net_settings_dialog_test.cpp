// The network settings dialog through its real widgets, opened from the settings menu.

#include "console/ui/network/net_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "console/ui/network/ipv4_edit.h"
#include "tests/console/ui/support/form_input.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using testing::ClickAtLeft;
using testing::TypeInto;

class NetSettingsDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The engine thread is ended so that switching the network on here opens no real socket.
    console().netEngine().Stop();
    NetSettings& s = console().netSettings();
    s.adapterList = {MakeAdapter(0x0A000001, 0xFFFFFF00, "veth0"),
                     MakeAdapter(0xC0A80105, 0xFFFFFF00, "wlan0")};
    s.selectedAdapter = 1;
    s.destination = 0xC0A801FF;
    s.net = 5;
    s.subNet = 2;
    s.universe = 15;
    s.sendInterval = 40;
    s.enabled = false;
    s.sendArtNet = true;
    s.receiveArtNet = false;
  }

  NetSettings& settings() { return console().netSettings(); }
  std::string Stored(const char* key) { return console().settings().ReadString("IPNET", key, "(missing)"); }

  void OpenDialog(const std::function<void(CDialogNetSet&)>& inDialog) {
    WithDialogOf<CDialogNetSet>(QStringLiteral("Art-Net/TAVIR-Net网络设置"), inDialog);
  }
};

TEST_F(NetSettingsDialogTest, OpensWithTheCurrentSettings) {
  OpenDialog([&](CDialogNetSet& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("NET Setup"));
    EXPECT_EQ(dialog.enableBox()->text(), QStringLiteral("开启 网络功能（TAVIR-Net/Art-Net）"));
    EXPECT_EQ(
        dialog.sendBox()->text(),
        QStringLiteral(
            "发送Art-Net信号 (如接USB-DMX盒子做3D模拟等，请选；如要录制 其他软件的Art-Net信号 ，请不选)"));
    EXPECT_EQ(
        dialog.receiveBox()->text(),
        QStringLiteral("接收其他软件Art-Net信号 (如接Art-Net盒子，要录制 其他软件的Art-Net信号 ，请选上)"));
    EXPECT_FALSE(dialog.enableBox()->isChecked());
    EXPECT_TRUE(dialog.sendBox()->isChecked());
    EXPECT_FALSE(dialog.receiveBox()->isChecked());
    ASSERT_EQ(dialog.adapterCombo()->count(), 2);
    EXPECT_EQ(dialog.adapterCombo()->currentText(), QStringLiteral("[192.168.1.5]wlan0"));
    EXPECT_EQ(dialog.addressEdit()->text(), QStringLiteral("192.168.1.255"));
    EXPECT_EQ(dialog.netCombo()->count(), 128);
    EXPECT_EQ(dialog.subNetCombo()->count(), 16);
    EXPECT_EQ(dialog.universeCombo()->count(), 16);
    EXPECT_EQ(dialog.netCombo()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(dialog.subNetCombo()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(dialog.universeCombo()->currentText(), QStringLiteral("15"));
    EXPECT_EQ(dialog.intervalEdit()->text(), QStringLiteral("40"));
    QStringList labels;
    for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"选择网卡:", "广播或接收设备IP:", "DMX1-->", "Net(网)", "Sub Net(子网)",
                             "Universe(DMX域)", "刷新间隔(毫秒ms)", "接收Art-Net包计数:"}) {
      EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
  });
}

TEST_F(NetSettingsDialogTest, SwitchesAndArtNetAddressActAtOnce) {
  OpenDialog([&](CDialogNetSet& dialog) {
    ClickAtLeft(dialog.enableBox());
    EXPECT_TRUE(settings().enabled.load());
    ClickAtLeft(dialog.sendBox());
    EXPECT_FALSE(settings().sendArtNet.load());
    ClickAtLeft(dialog.receiveBox());
    EXPECT_TRUE(settings().receiveArtNet.load());
    QTest::keyClick(dialog.netCombo(), Qt::Key_Down);
    EXPECT_EQ(settings().net.load(), 6);
    QTest::keyClick(dialog.subNetCombo(), Qt::Key_Up);
    EXPECT_EQ(settings().subNet.load(), 1);
    QTest::keyClick(dialog.universeCombo(), Qt::Key_Home);
    EXPECT_EQ(settings().universe.load(), 0);
    QTest::keyClick(dialog.adapterCombo(), Qt::Key_Up);
    EXPECT_EQ(settings().selectedAdapter.load(), 0);
  });
}

TEST_F(NetSettingsDialogTest, IntervalRules) {
  OpenDialog([&](CDialogNetSet& dialog) {
    QLineEdit* interval = dialog.intervalEdit();
    TypeInto(interval, "5");
    QTest::keyClick(interval, Qt::Key_Tab);  // leaving the field
    EXPECT_EQ(interval->text(), QStringLiteral("25"));
    EXPECT_EQ(settings().sendInterval.load(), 25);

    QTest::mouseClick(dialog.intervalUp(), Qt::LeftButton);
    EXPECT_EQ(interval->text(), QStringLiteral("24")) << "up lowers the number";
    QTest::mouseClick(dialog.intervalDown(), Qt::LeftButton);
    QTest::mouseClick(dialog.intervalDown(), Qt::LeftButton);
    EXPECT_EQ(interval->text(), QStringLiteral("26"));
    EXPECT_EQ(settings().sendInterval.load(), 26);

    TypeInto(interval, "700");
    QTest::mouseClick(dialog.intervalDown(), Qt::LeftButton);
    EXPECT_EQ(interval->text(), QStringLiteral("25")) << "the spin corrects a number out of range first";

    TypeInto(interval, "20");
    QTest::mouseClick(dialog.intervalUp(), Qt::LeftButton);
    EXPECT_EQ(interval->text(), QStringLiteral("20")) << "the spin stops at the ends";
    TypeInto(interval, "250");
    QTest::keyClick(interval, Qt::Key_Tab);
    EXPECT_EQ(settings().sendInterval.load(), 250);

    TypeInto(interval, "");
    QTest::keyClick(interval, Qt::Key_Tab);
    EXPECT_EQ(interval->text(), QStringLiteral("25")) << "an empty field becomes 25 too";
    EXPECT_EQ(settings().sendInterval.load(), 25);
  });
}

TEST_F(NetSettingsDialogTest, ShowsTheArtDmxCount) {
  OpenDialog([&](CDialogNetSet& dialog) {
    console().netEngine().counters().receivedArtDmxCount = 1234;
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.countLabel()->text() == QStringLiteral("1234"); },
                                testing::kWaitMs));
  });
}

TEST_F(NetSettingsDialogTest, ClosingWritesTheSectionResetsTheCountAndShowsTheRestartNotice) {
  console().netEngine().counters().receivedArtDmxCount = 77;
  OpenDialog([&](CDialogNetSet& dialog) {
    TypeInto(dialog.addressEdit(), "10.1.2.3");
    TypeInto(dialog.intervalEdit(), "9");  // still in the field when the dialog closes
    dialog.close();
  });
  EXPECT_EQ(port.LastMessage().text, "如变更IP或网卡，必须重启软件后 才生效!");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  EXPECT_EQ(console().netEngine().counters().receivedArtDmxCount.load(), 0u);
  EXPECT_EQ(Stored("TO_IPADDR"), "10.1.2.3");
  EXPECT_EQ(Stored("SEND_FRQ"), "25");
  EXPECT_EQ(Stored("SEL_NETCARD"), "[192.168.1.5]wlan0");
  EXPECT_EQ(Stored("NET"), "5");
  EXPECT_EQ(Stored("SUBNET"), "2");
  EXPECT_EQ(Stored("UNIVERSE"), "15");
  EXPECT_EQ(Stored("NET_EN"), "0");
  EXPECT_EQ(Stored("USBLinkSend_EN"), "1");
  EXPECT_EQ(Stored("LOCKRECARTNET_EN"), "0");
}

TEST_F(NetSettingsDialogTest, IncompleteAddressIsRefusedWithAMessageAndTheDialogStaysOpen) {
  OpenDialog([&](CDialogNetSet& dialog) {
    TypeInto(dialog.addressEdit(), "10.1.2");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(port.Messages(),
              std::vector<std::string>{"广播或接收设备IP不完整，请输入完整的IP地址（如192.168.1.255）！"});
    EXPECT_EQ(port.LastMessage().caption, "TAVIR");
    EXPECT_TRUE(dialog.addressEdit()->hasFocus()) << "back in the field to correct it";
    EXPECT_EQ(Stored("TO_IPADDR"), "(missing)") << "nothing written yet";
    QTest::keyClicks(dialog.addressEdit(), "10.1.2.3");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(Stored("TO_IPADDR"), "10.1.2.3");
  EXPECT_EQ(port.LastMessage().text, "如变更IP或网卡，必须重启软件后 才生效!");
}

TEST_F(NetSettingsDialogTest, WithoutAdaptersTheAdapterBoxSaysSo) {
  settings().adapterList.clear();
  settings().selectedAdapter = -1;
  OpenDialog([&](CDialogNetSet& dialog) {
    EXPECT_EQ(dialog.adapterCombo()->count(), 0);
    EXPECT_EQ(dialog.adapterCombo()->placeholderText(), QStringLiteral("（未找到可用的网卡）"));
  });
}

TEST_F(NetSettingsDialogTest, EscapeClosesTheSameWayEvenWithNothingChanged) {
  OpenDialog([&](CDialogNetSet& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"如变更IP或网卡，必须重启软件后 才生效!"});
  EXPECT_EQ(Stored("SEND_FRQ"), "40");
}

TEST_F(NetSettingsDialogTest, AddressEditTakesOnlyIpv4) {
  struct Case {
    const char* typed;
    const char* shown;  // keys the editor refused are missing
    std::optional<std::uint32_t> address;
  };
  const Case cases[] = {{"10.0.0.255", "10.0.0.255", 0x0A0000FFu},
                        {"300.1.1.1", "30.1.1.1", 0x1E010101u},
                        {"10.0.0", "10.0.0", std::nullopt},
                        {"1.2.3.4.5", "1.2.3.45", 0x0102032Du},
                        {"a10.x0.0.1", "10.0.0.1", 0x0A000001u}};
  Ipv4Edit edit;
  edit.show();
  for (const Case& c : cases) {
    edit.clear();
    QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(edit.Address(), c.address) << c.typed;
  }
}

}  // namespace
}  // namespace tavir
