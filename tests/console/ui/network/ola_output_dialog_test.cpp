// The OLA output dialog through its real widgets, opened from the settings menu.

#include "console/ui/network/ola_output_dialog.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// A loopback TCP port that is bound but not listening: connecting to it is refused at once.
class RefusingPort {
 public:
  // The zero-initialised address leaves sin_port at 0, so bind lets the kernel choose a free
  // loopback port, and getsockname then reads back which port it chose. The socket never calls
  // listen, so a connect to that port is refused at once instead of waiting for a timeout. If
  // socket, bind or getsockname fails, port_ stays 0, which SetUp rejects.
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      // sin_port is in network byte order, so ntohs turns it into the host-order number that the
      // settings expect.
      port_ = ntohs(address.sin_port);
    }
  }
  // Closing the descriptor frees the port when the fixture is torn down, and only a descriptor
  // that socket() actually returned is closed.
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted so that two objects never close the same descriptor.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Each test gets a console whose OLA client is aimed at the refusing port, so the
// failed-connection status can be reached without delay.
class OlaOutputDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The test takes the output's steps itself.
    console().olaOutput().Stop();
    console().olaInput().Stop();
    // A zero port means the socket could not be set up, and the status checks below would then
    // mean nothing.
    ASSERT_NE(refusing.port(), 0);
    // Pass now connects to a port that refuses at once, which is how the tests reach the
    // absent-daemon status quickly.
    console().olaSettings().port = refusing.port();
  }

  OlaSettings& settings() { return console().olaSettings(); }
  // The "(missing)" default tells a key that was never written apart from any value the dialog
  // could store.
  std::string Stored(const char* key) { return console().settings().ReadString("OLA", key, "(missing)"); }

  // The menu action opens the dialog modally and does not return until it closes, so the check is
  // queued first with a zero-delay timer that fires inside the dialog's own event loop. A failed
  // ASSERT inside the lambda returns early and leaves ran false, so the EXPECT after trigger also
  // catches a callback that stopped partway.
  void OpenDialog(const std::function<void(OlaOutputDialog&)>& inDialog) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<OlaOutputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the OLA dialog is open";
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      inDialog(*dialog);
      ran = true;
      // The dialog is closed only if the callback has not closed it already, and closing ends the
      // modal loop so that trigger can return.
      if (dialog->isVisible()) dialog->close();
    });
    QAction* item = MenuItem(QStringLiteral("OLA输出设置"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(ran);
  }

  RefusingPort refusing;
};

TEST_F(OlaOutputDialogTest, SwitchAndUniversesActAtOnceTheStatusFollowsAndClosingStoresThem) {
  OpenDialog([&](OlaOutputDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("OLA输出设置"));
    EXPECT_FALSE(dialog.enableBox()->isChecked());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("OLA输出未开启"));
    EXPECT_EQ(dialog.universe1Spin()->value(), 1);
    EXPECT_EQ(dialog.universe2Spin()->value(), 2);

    // The click at x = 8 lands on the check box indicator, and the settings flag changes before
    // the dialog is closed.
    QTest::mouseClick(dialog.enableBox(), Qt::LeftButton, {}, QPoint(8, dialog.enableBox()->height() / 2));
    EXPECT_TRUE(settings().enabled.load());
    dialog.universe1Spin()->setFocus();
    // Selecting all first makes the typed "7" replace the 1 instead of giving 17.
    dialog.universe1Spin()->selectAll();
    QTest::keyClicks(dialog.universe1Spin(), "7");
    EXPECT_EQ(settings().universe1.load(), 7);
    dialog.universe2Spin()->setFocus();
    for (int step = 0; step < 3; ++step)
      QTest::keyClick(dialog.universe2Spin(), Qt::Key_Down);  // 2 → 1 → 0 → none
    // One step below 0 shows the special text and is held as kOlaNoUniverse, which the settings
    // file stores as "-1".
    EXPECT_EQ(settings().universe2.load(), kOlaNoUniverse);
    EXPECT_EQ(dialog.universe2Spin()->text(), QStringLiteral("不输出"));

    // With the background output stopped in SetUp, Pass runs a single step by hand, and qWaitFor
    // keeps processing events until the label shows the absent text or 5000 ms pass.
    console().olaOutput().Pass();  // olad is not there
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog.statusLabel()->text() == QString::fromUtf8(kOlaAbsentText); }, 5000));
  });
  // These values reach the settings file only after the dialog has closed.
  EXPECT_EQ(Stored("OLA_EN"), "1");
  EXPECT_EQ(Stored("OLA_UNIVERSE1"), "7");
  EXPECT_EQ(Stored("OLA_UNIVERSE2"), "-1");
}

TEST_F(OlaOutputDialogTest, TheInputsSwitchUniverseAndConsoleUniverseActAtOnceAndClosingStoresThem) {
  OpenDialog([&](OlaOutputDialog& dialog) {
    EXPECT_FALSE(dialog.inputEnableBox()->isChecked());
    EXPECT_EQ(dialog.inputStatusLabel()->text(), QStringLiteral("OLA输入未开启"));
    EXPECT_EQ(dialog.inputUniverseSpin()->value(), 1);
    EXPECT_EQ(dialog.inputTargetCombo()->currentText(), QStringLiteral("DMX1"));

    QTest::mouseClick(dialog.inputEnableBox(), Qt::LeftButton, {},
                      QPoint(8, dialog.inputEnableBox()->height() / 2));
    EXPECT_TRUE(settings().inputEnabled.load());
    // Only the input switch was clicked, so the output's enabled flag must still be false.
    EXPECT_FALSE(settings().enabled.load()) << "the output keeps its own switch";
    dialog.inputUniverseSpin()->setFocus();
    dialog.inputUniverseSpin()->selectAll();
    // After selectAll, "300" replaces the default 1.
    QTest::keyClicks(dialog.inputUniverseSpin(), "300");
    EXPECT_EQ(settings().inputUniverse.load(), 300);
    dialog.inputTargetCombo()->setFocus();
    // Key_Down moves the combo from its first entry, index 0, to index 1; the settings file stores
    // that target as "2", one higher than the index.
    QTest::keyClick(dialog.inputTargetCombo(), Qt::Key_Down);
    EXPECT_EQ(settings().inputTarget.load(), 1);

    // This is the input's own single step, and it fails against the same refusing port.
    console().olaInput().Pass();  // olad is not there
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dialog.inputStatusLabel()->text() == QString::fromUtf8(kOlaAbsentText); }, 5000));
  });
  EXPECT_EQ(Stored("OLA_INPUT_EN"), "1");
  EXPECT_EQ(Stored("OLA_INPUT_UNIVERSE"), "300");
  EXPECT_EQ(Stored("OLA_INPUT_TO_DMX"), "2");
}

}  // namespace
}  // namespace tavir
