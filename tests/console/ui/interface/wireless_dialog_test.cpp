// The wireless dialog through its real widgets, opened from the main window's "无线设置".

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <numeric>

#include "console/ui/interface/wireless_dialog.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Reply(Bytes first13) {
  first13.push_back(static_cast<std::uint8_t>(std::accumulate(first13.begin(), first13.end(), 0u) & 0xFF));
  return first13;
}

class WirelessDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    device.SetIdentity("Vx-USBDMX-2.4G", "WL000001", 0x0102);
    // The status poll identifies the box once; its commands are not the dialog's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console().statusPoll().iconConnected(); }, 5000));
    device.ClearRecords();
  }

  // Clicks "无线设置", answers Yes, waits for the opening read, runs `inDialog`, closes the dialog.
  void OpenWireless(const std::function<void(WirelessDialog&)>& inDialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<WirelessDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the wireless dialog is open";
      EXPECT_TRUE(QTest::qWaitFor([&] { return Count(112) == 1; }, 5000)) << "the opening read";
      inDialog(*dialog);
      ran = true;
      dialog->reject();
    });
    QAbstractButton* button = nullptr;
    for (auto* candidate : window->findChildren<QAbstractButton*>())
      if (candidate->text() == QStringLiteral("无线设置") && candidate->window() == window.get()) button = candidate;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    port.QueueAsk(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
  }

  int Count(int code) const {
    const auto codes = device.CommandCodes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  static void Choose(QComboBox* list, int index) {
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), index);
  }
};

TEST_F(WirelessDialogTest, OpensWithTheBoxSettingsAndTheEnablingRule) {
  device.SetReply(112, Reply({1, 0, 0, 4, 20, 2, 1, 1, 38, 57, 19, 4, 63}), 1);
  OpenWireless([&](WirelessDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("USB-DMX512 2.4G Wireless Config"));
    EXPECT_EQ(port.Messages(), (std::vector<std::string>{"读取无线参数成功!"}));
    EXPECT_EQ(dialog.idList()->count(), 17);
    EXPECT_EQ(dialog.channelList()->count(), 126);
    EXPECT_EQ(dialog.channelList()->currentText(), QStringLiteral("21"));
    EXPECT_EQ(dialog.rateList()->currentText(), QStringLiteral("2M"));
    EXPECT_EQ(dialog.powerList()->currentText(), QStringLiteral("中"));
    EXPECT_EQ(dialog.passwordEdit()->text(), QString()) << "the read leaves the edits alone";
    EXPECT_TRUE(dialog.hopping()->isChecked());
    EXPECT_FALSE(dialog.channelList()->isEnabled());
    EXPECT_TRUE(dialog.passwordEdit()->isEnabled());

    QTest::mouseClick(dialog.manualChannel(), Qt::LeftButton);
    EXPECT_TRUE(dialog.channelList()->isEnabled());
    EXPECT_TRUE(dialog.button(QStringLiteral("设置频道"))->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.passwordEdit(), dialog.repeatEdit(),
                                                      dialog.button(QStringLiteral("设置密码")),
                                                      dialog.button(QStringLiteral("读取密码"))}) {
      EXPECT_FALSE(w->isEnabled());
    }
    Choose(dialog.channelList(), 99);
    QTest::mouseClick(dialog.button(QStringLiteral("设置频道")), Qt::LeftButton);
  });
  const auto commands = device.Commands();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(device.CommandCodes(), (std::vector<int>{30, 100, 111, 111, 112, 114, 107, 101, 101}))
      << "command mode ends with the dialog and after it";
  EXPECT_EQ(commands[6].param, 99);
}

TEST_F(WirelessDialogTest, AReplyWithFieldsOutsideTheListsShowsTheirValues) {
  // id 20, channel index 200, rate 5, power 9: none is an item of its list.
  device.SetReply(112, Reply({1, 0, 1, 20, 200, 5, 9, 1, 38, 57, 19, 4, 63}), 1);
  OpenWireless([&](WirelessDialog& dialog) {
    EXPECT_EQ(port.Messages(), (std::vector<std::string>{"读取无线参数成功!"}));
    EXPECT_EQ(dialog.idList()->currentText(), QStringLiteral("20"));
    EXPECT_EQ(dialog.channelList()->currentText(), QStringLiteral("201"));
    EXPECT_EQ(dialog.rateList()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(dialog.powerList()->currentText(), QStringLiteral("9"));
    EXPECT_TRUE(dialog.manualChannel()->isChecked());
    // A value within the list again takes the extra item away.
    port.QueueAsk(true);
    QTest::mouseClick(dialog.button(QStringLiteral("恢复出厂设置")), Qt::LeftButton);
    EXPECT_EQ(dialog.channelList()->currentText(), QStringLiteral("51"));
    EXPECT_EQ(dialog.channelList()->count(), 126);
    EXPECT_EQ(dialog.rateList()->count(), 3);
  });
}

TEST_F(WirelessDialogTest, PasswordsAreTypedTwiceAndWrittenWithAllParameters) {
  OpenWireless([&](WirelessDialog& dialog) {
    EXPECT_TRUE(port.Messages().empty()) << "no reply, no message";
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("12345678901"));
    EXPECT_EQ(dialog.passwordEdit()->text(), QStringLiteral("1234567890")) << "ten characters at most";
    QTest::keyClicks(dialog.repeatEdit(), QStringLiteral("1234567891"));
    QTest::mouseClick(dialog.button(QStringLiteral("设置密码")), Qt::LeftButton);
    EXPECT_EQ(port.LastMessage().text, "2次输入的密码不一致！");
    EXPECT_EQ(Count(110), 0);
    QTest::keyClick(dialog.repeatEdit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.repeatEdit(), QStringLiteral("0"));
    QTest::mouseClick(dialog.button(QStringLiteral("设置密码")), Qt::LeftButton);
    EXPECT_EQ(port.LastMessage().text, "请记住配对密码:1234567890");
    EXPECT_EQ(Count(110), 1);

    Choose(dialog.idList(), 5);
    port.QueueAsk(true);
    QTest::mouseClick(dialog.button(QStringLiteral("设置-->全部无线参数")), Qt::LeftButton);
  });
  for (const auto& c : device.Commands()) {
    if (c.code == 110) {
      EXPECT_EQ(Bytes(c.buffer.begin(), c.buffer.begin() + 5), (Bytes{12, 34, 56, 78, 90}));
    }
    if (c.code != 106) continue;
    const Bytes block{1, 0, 0, 5, 50, 1, 3, 12, 34, 56, 78, 90};
    Bytes expected = block;
    expected.push_back(static_cast<std::uint8_t>(std::accumulate(block.begin(), block.end(), 0u) & 0xFF));
    EXPECT_EQ(Bytes(c.buffer.begin(), c.buffer.begin() + 13), expected);
  }
  EXPECT_EQ(Count(106), 1);
}

TEST_F(WirelessDialogTest, FactoryResetShowsTheFactoryState) {
  OpenWireless([&](WirelessDialog& dialog) {
    QTest::mouseClick(dialog.radioOff(), Qt::LeftButton);
    Choose(dialog.rateList(), 0);
    port.QueueAsk(true);
    QTest::mouseClick(dialog.button(QStringLiteral("恢复出厂设置")), Qt::LeftButton);
    EXPECT_TRUE(dialog.radioOn()->isChecked());
    EXPECT_TRUE(dialog.manualChannel()->isChecked());
    EXPECT_EQ(dialog.channelList()->currentText(), QStringLiteral("51"));
    EXPECT_EQ(dialog.rateList()->currentText(), QStringLiteral("1M"));
    EXPECT_EQ(dialog.powerList()->currentText(), QStringLiteral("最大"));
    EXPECT_FALSE(dialog.passwordEdit()->isEnabled());
  });
  EXPECT_EQ(Count(103), 1);
  EXPECT_EQ(Count(168), 1);
}

}  // namespace
}  // namespace tavir
