// The remote-control dialog through its real widgets: on its own over a settings file, and opened
// from the settings menu of a console window.

#include "console/ui/remote/remote_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "console/core/remote/remote_access_key.h"
#include "console/ui/remote/qr_code_widget.h"
#include "tests/console/ui/support/form_input.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using testing::ClickAtLeft;
using testing::TypeInto;

// The key files go to a configuration folder of the test's own.
class ConfigFolder {
 public:
  ConfigFolder() { ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1); }
  ~ConfigFolder() { ::unsetenv("XDG_CONFIG_HOME"); }

 private:
  testing::TempDir dir_;
};

std::string KeyIn(const std::string& address) {
  return address.substr(address.find("#key=") + 5);
}

class RemoteDialogTest : public ::testing::Test {
 protected:
  ConfigFolder config;
  testing::TempDir folder;
  ProfileFile file{folder / "Setting.ini"};
  std::filesystem::path keyPath = RemoteKeyPath(folder.path());
  testing::ScriptedOperator port;
  std::vector<RemoteSettings> applied;
  std::unique_ptr<RemoteDialog> dialog;

  void Open() {
    const std::vector<NetAdapter> adapters = {MakeAdapter(0xC0A80114, 0xFFFFFF00, "eth0"),
                                              MakeAdapter(0x0A000005, 0xFF000000, "wlan0")};
    dialog = std::make_unique<RemoteDialog>(
        file, keyPath, [this](const RemoteSettings& settings) { applied.push_back(settings); }, port,
        adapters);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  std::string Address() const { return dialog->addressEdit()->text().toStdString(); }
};

TEST_F(RemoteDialogTest, ShowsTheStoredSettingsAndOkSavesAndAppliesWhatWasEntered) {
  RemoteSettings stored;
  stored.osc = true;
  stored.oscPort = 8000;
  stored.oscSenders = {0xC0A80105};
  ASSERT_TRUE(SaveRemoteSettings(stored, file).ok());
  Open();
  EXPECT_FALSE(dialog->httpBox()->isChecked());
  EXPECT_TRUE(dialog->oscBox()->isChecked());
  EXPECT_EQ(QStringLiteral("8000"), dialog->oscPortEdit()->text());
  EXPECT_EQ(QStringLiteral("192.168.1.5"), dialog->sendersEdit()->text());

  ClickAtLeft(dialog->httpBox());
  TypeInto(dialog->httpPortEdit(), QStringLiteral("8080"));
  ClickAtLeft(dialog->networkBox());
  ClickAtLeft(dialog->levelsBox());
  TypeInto(dialog->sendersEdit(), QStringLiteral(" 192.168.1.5 ,, 10.0.0.9"));
  QTest::mouseClick(dialog->okButton(), Qt::LeftButton);

  RemoteSettings expected = stored;
  expected.http = true;
  expected.httpPort = 8080;
  expected.allowNetwork = true;
  expected.faderLevels = true;
  expected.oscSenders = {0xC0A80105, 0x0A000009};
  EXPECT_EQ(expected, LoadRemoteSettings(file));
  ASSERT_EQ(1u, applied.size());
  EXPECT_EQ(expected, applied[0]);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(RemoteDialogTest, ABadEntryIsNamedAndNothingIsSavedOrApplied) {
  struct Case {
    QLineEdit* (RemoteDialog::*field)() const;
    const char* text;
    std::string message;
  } const cases[] = {
      {&RemoteDialog::httpPortEdit, "70000", kRemoteBadHttpPort},
      {&RemoteDialog::httpPortEdit, "80a", kRemoteBadHttpPort},
      {&RemoteDialog::oscPortEdit, "0", kRemoteBadOscPort},
      {&RemoteDialog::oscPortEdit, "", kRemoteBadOscPort},
      {&RemoteDialog::sendersEdit, "192.168.1.5, 192.168.1.300",
       std::string(kRemoteBadSender) + "192.168.1.300"},
  };
  for (const Case& c : cases) {
    Open();
    TypeInto((dialog.get()->*c.field)(), QString::fromUtf8(c.text));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()) << c.text;
    EXPECT_EQ(std::vector<std::string>{c.message}, port.Messages()) << c.text;
    EXPECT_EQ(kRemoteDialogTitle, port.LastMessage().caption);
    EXPECT_TRUE((dialog.get()->*c.field)()->hasFocus()) << c.text;
    port.Clear();
  }
  EXPECT_EQ("(none)", file.ReadString(kRemoteSection, kRemoteHttpPortKey, "(none)"));
  EXPECT_TRUE(applied.empty());
}

TEST_F(RemoteDialogTest, TheAddressFollowsAdapterAndPortAndItsQrCodeReadsBack) {
  Open();
  const std::string key = dialog->keyEdit()->text().toStdString();
  EXPECT_EQ(kRemoteKeyHexDigits, key.size());
  EXPECT_EQ("http://192.168.1.20:8090/#key=" + key, Address());
  TypeInto(dialog->httpPortEdit(), QStringLiteral("8088"));
  dialog->addressChoice()->setFocus();
  QTest::keyClick(dialog->addressChoice(), Qt::Key_Down);
  EXPECT_EQ("http://10.0.0.5:8088/#key=" + key, Address());
  EXPECT_EQ(dialog->addressEdit()->text(), dialog->qrCode()->text());

  // A phone's camera sees the painted widget: a QR reader must find the address in a grab of it.
  testing::TempDir shots;
  const auto picture = shots / "qr.png";
  ASSERT_TRUE(dialog->qrCode()->grab().save(QString::fromStdString(picture.string())));
  const std::string command = "zbarimg --raw -q " + picture.string();
  FILE* reader = ::popen(command.c_str(), "r");
  ASSERT_NE(nullptr, reader);
  char read[512] = {};
  const std::size_t got = std::fread(read, 1, sizeof(read) - 1, reader);
  ::pclose(reader);
  EXPECT_EQ(Address() + "\n", std::string(read, got));
}

TEST_F(RemoteDialogTest, RenewReplacesTheKeyEverywhereAndAppliesTheStoredSettings) {
  RemoteSettings stored;
  stored.http = true;
  ASSERT_TRUE(SaveRemoteSettings(stored, file).ok());
  Open();
  const std::string oldKey = dialog->keyEdit()->text().toStdString();
  const auto oldQr = dialog->qrCode()->matrix();
  QTest::mouseClick(dialog->renewButton(), Qt::LeftButton);
  const std::string newKey = dialog->keyEdit()->text().toStdString();
  EXPECT_NE(oldKey, newKey);
  EXPECT_EQ(newKey, LoadOrMakeRemoteKey(keyPath).value());
  EXPECT_EQ(newKey, KeyIn(Address()));
  EXPECT_NE(oldQr, dialog->qrCode()->matrix());
  EXPECT_EQ(QrCodeOf(Address()), dialog->qrCode()->matrix());
  ASSERT_EQ(1u, applied.size());
  EXPECT_EQ(stored, applied[0]);
}

class RemoteMenuTest : public testing::MainWindowFixture {
 protected:
  ConfigFolder config;
};

TEST_F(RemoteMenuTest, TheSettingsMenuOpensTheDialogOverTheConsolesSettingsAndKey) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<RemoteDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the remote dialog is open";
    EXPECT_EQ(LoadOrMakeRemoteKey(RemoteKeyPath(console().programFolder())).value(),
              dialog->keyEdit()->text().toStdString());
    ClickAtLeft(dialog->oscBox());
    TypeInto(dialog->oscPortEdit(), QStringLiteral("9123"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ran = true;
  });
  QAction* item = MenuItem(QString::fromUtf8(kRemoteDialogTitle));
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(ran);
  const RemoteSettings saved = LoadRemoteSettings(console().settings());
  EXPECT_TRUE(saved.osc);
  EXPECT_EQ(9123, saved.oscPort);
}

}  // namespace
}  // namespace tavir
