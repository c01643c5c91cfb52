// The device clock dialog through its real widgets, opened from the settings menu.

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "console/ui/interface/device_clock_dialog.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using Bytes = std::vector<std::uint8_t>;

class DeviceClockDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    device.SetIdentity("HALDOR-1024T", "HD1024T-000007", 0x0102);
    // The status poll identifies the box once; its commands are not the dialog's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console().statusPoll().iconConnected(); }, 5000));
    device.ClearRecords();
  }

  // Chooses "设备时钟RTC", answers its question with Yes, and runs `inDialog` while the dialog is
  // open, then closes it.
  void OpenClock(const std::function<void(DeviceClockDialog&)>& inDialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<DeviceClockDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the clock dialog is open";
      inDialog(*dialog);
      ran = true;
      dialog->reject();
    });
    QAction* item = MenuItem(QStringLiteral("设备时钟RTC"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    port.QueueAsk(true);
    item->trigger();
    EXPECT_TRUE(ran);
  }

  Bytes Payload(int code, std::size_t size) const {
    for (const auto& c : device.Commands())
      if (c.code == code) return Bytes(c.buffer.begin(), c.buffer.begin() + static_cast<long>(size));
    return {};
  }
};

TEST_F(DeviceClockDialogTest, ShowsTheBoxClockAndSetsItsCorrection) {
  device.SetReply(203, {26, 12, 13, 0, 6, 30, 59, 153, 0, 0}, 1);
  OpenClock([&](DeviceClockDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("实时时钟RTC"));
    EXPECT_EQ(dialog.correctionEdit()->text(), QStringLiteral("153"));
    EXPECT_EQ(dialog.picker()->displayFormat(), QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog.deviceTime()->text() == QStringLiteral("2026年12月13日 星期日 06:30:59"); }, 5000));
    EXPECT_EQ(dialog.adj()->text(), QStringLiteral("153"));
    EXPECT_FALSE(dialog.pcTime()->text().isEmpty());

    QTest::mouseClick(dialog.correctionUp(), Qt::LeftButton);
    EXPECT_EQ(dialog.correctionEdit()->text(), QStringLiteral("154"));
    dialog.correctionEdit()->selectAll();
    QTest::keyClicks(dialog.correctionEdit(), QStringLiteral("301"));
    EXPECT_EQ(dialog.correctionEdit()->text(), QStringLiteral("150")) << "above 300 at once";
    QTest::mouseClick(dialog.correctionDown(), Qt::LeftButton);
    port.QueueAsk(true);
    QTest::mouseClick(dialog.correctButton(), Qt::LeftButton);
  });
  EXPECT_EQ(Payload(204, 3), (Bytes{1, 149, 0}));
  const std::vector<int> codes = device.CommandCodes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], 30);
  EXPECT_EQ(codes[1], 100);
  EXPECT_EQ(codes.back(), 101) << "command mode ends when the dialog closes";
}

TEST_F(DeviceClockDialogTest, EachOpeningShowsTimeUntilItsFirstReading) {
  device.SetReply(203, {26, 12, 13, 0, 6, 30, 59, 153, 0, 0}, 1);
  OpenClock([&](DeviceClockDialog& dialog) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog.deviceTime()->text() == QStringLiteral("2026年12月13日 星期日 06:30:59"); },
        5000));
  });
  device.SetReply(203, {}, 0);  // no reply from now on
  OpenClock([&](DeviceClockDialog& dialog) {
    EXPECT_EQ(dialog.deviceTime()->text(), QStringLiteral("Time")) << "not the reading of the last opening";
    EXPECT_EQ(dialog.adj()->text(), QString());
    QTest::qWait(600);  // request and fetch ticks without a reply
    EXPECT_EQ(dialog.deviceTime()->text(), QStringLiteral("Time"));
  });
}

TEST_F(DeviceClockDialogTest, APickedYearBefore2000IsWarnedAndSentAsZero) {
  OpenClock([&](DeviceClockDialog& dialog) {
    // The year steps down with the arrow key on the picker's year section.
    dialog.picker()->setCurrentSection(QDateTimeEdit::YearSection);
    for (int i = 0; i < 200 && dialog.picker()->date().year() > 1999; ++i) QTest::keyClick(dialog.picker(), Qt::Key_Down);
    ASSERT_EQ(dialog.picker()->date().year(), 1999);
    port.QueueAsk(true);
    QTest::mouseClick(dialog.setByHandButton(), Qt::LeftButton);
    EXPECT_EQ(port.Messages(), (std::vector<std::string>{"年份应是2000年后吧!"}));
    const Bytes sent = Payload(201, 7);
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], 0);
    EXPECT_EQ(sent[1], dialog.picker()->date().month());
    EXPECT_EQ(sent[2], dialog.picker()->date().day());
  });
  const std::string log = testing::ReadText(folder / "TAVIR-DAT.txt");
  EXPECT_TRUE(log.starts_with("SN:HD1024T-000007 =Set to:1999-")) << log;
  EXPECT_TRUE(log.ends_with(" ;\r\n"));
}

TEST_F(DeviceClockDialogTest, TheLogOpensWithTheDesktopsApplication) {
  QString opened;
  OpenClock([&](DeviceClockDialog& dialog) {
    dialog.SetDocumentOpener([&](const QString& path) {
      opened = path;
      return true;
    });
    QTest::mouseClick(dialog.showLogButton(), Qt::LeftButton);
  });
  EXPECT_EQ(opened.toStdString(), (folder / "TAVIR-DAT.txt").string());
}

TEST_F(DeviceClockDialogTest, AModelWithoutAClockIsRefused) {
  device.SetIdentity("Vx-USBDMX512", "VX000001", 0x0102);
  MenuItem(QStringLiteral("设备时钟RTC"))->trigger();
  EXPECT_EQ(port.LastMessage().text, "这型号不支持RTC!");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(device.CommandCodes(), (std::vector<int>{30}));
}

}  // namespace
}  // namespace tavir
