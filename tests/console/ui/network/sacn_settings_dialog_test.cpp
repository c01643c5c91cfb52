// The sACN settings dialog through its real widgets: opened from the settings menu on the
// console's engine, and alone on an injected live state (sources, counters, status).

#include "console/ui/network/sacn_settings_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "console/ui/network/ipv4_edit.h"
#include "tests/console/ui/support/form_input.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

using testing::ClickAtLeft;
using testing::CommitInto;
using testing::TypeInto;

// Before each test the engine gets non-default sACN values, so a dialog that shows them has read
// them from the engine and not from its own defaults.
class SacnSettingsDialogTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Starting from a copy of the engine's current settings keeps every field this setup does not
    // touch, including the CID, which is saved to check that OK leaves it alone.
    SacnSettings start = console().netEngine().sacnSettings();
    start.firstUniverse = 11;
    start.secondUniverse = 12;
    start.priority = 90;
    start.sourceName = "FOH";
    start.send = true;
    start.receive = false;
    start.multicast = true;
    start.ttl = 3;
    start.acceptPreview = false;
    console().netEngine().SetSacnSettings(start);
    cid = start.cid;
  }

  SacnSettings Engine() { return console().netEngine().sacnSettings(); }
  // "(missing)" marks a key the dialog never wrote, which is how the Cancel and refusal tests show
  // that nothing was saved.
  std::string Stored(const char* key) { return console().settings().ReadString("SACN", key, "(missing)"); }
  // WithDialogOf opens the dialog from the menu entry with this title and runs the callback while
  // the dialog is open.
  void OpenDialog(const std::function<void(SacnSettingsDialog&)>& inDialog) {
    WithDialogOf<SacnSettingsDialog>(QStringLiteral("sACN设置"), inDialog);
  }

  sacn::Cid cid{};
};

TEST_F(SacnSettingsDialogTest, OpensWithTheEngineSettings) {
  OpenDialog([&](SacnSettingsDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("sACN设置"));
    EXPECT_TRUE(dialog.sendBox()->isChecked());
    EXPECT_FALSE(dialog.receiveBox()->isChecked());
    EXPECT_EQ(dialog.universeEdit(0)->text(), QStringLiteral("11"));
    EXPECT_EQ(dialog.universeEdit(1)->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.priorityEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("FOH"));
    EXPECT_TRUE(dialog.multicastButton()->isChecked());
    // The destination field is disabled while multicast is selected.
    EXPECT_FALSE(dialog.destinationEdit()->isEnabled()) << "no destination for multicast";
    EXPECT_EQ(dialog.ttlSpin()->value(), 3);
    EXPECT_FALSE(dialog.previewBox()->isChecked());
    // No row is expected, because the console's engine has no sources to list.
    EXPECT_EQ(dialog.sourceTable()->rowCount(), 0) << "the engine lists no source here";
    // The console starts with the network function off, so its engine does no sACN.
    EXPECT_TRUE(dialog.statusLabel()->isVisible());
    // The console starts with its network function off, and the status line says so.
    EXPECT_EQ(dialog.statusLabel()->text(), QString::fromUtf8(kSacnNetworkOffText));
    EXPECT_EQ(dialog.countersLabel()->text(),
              QStringLiteral("已合并: 0   序号过期: 0   格式错误: 0\n预览被忽略: 0   其他宇宙: 0   "
                             "超出8个源被忽略: 0"));
  });
}

// Each edit is made through its widget. Only OK passes the whole set to the engine and writes it
// under the "SACN" section.
TEST_F(SacnSettingsDialogTest, OkSavesTheEditsAndHandsThemToTheEngine) {
  OpenDialog([&](SacnSettingsDialog& dialog) {
    ClickAtLeft(dialog.sendBox());
    ClickAtLeft(dialog.receiveBox());
    TypeInto(dialog.universeEdit(0), QStringLiteral("7"));
    // 63999 is the largest universe accepted; 64000 is refused in the bad-input cases.
    TypeInto(dialog.universeEdit(1), QStringLiteral("63999"));
    // A priority of 200 is accepted; 201 is refused in the bad-input cases.
    TypeInto(dialog.priorityEdit(), QStringLiteral("200"));
    CommitInto(dialog.nameEdit(), QStringLiteral("舞台左"));
    // Choosing unicast enables the destination field and disables the TTL spin box.
    ClickAtLeft(dialog.unicastButton());
    EXPECT_TRUE(dialog.destinationEdit()->isEnabled());
    EXPECT_FALSE(dialog.ttlSpin()->isEnabled());
    TypeInto(dialog.destinationEdit(), QStringLiteral("127.0.0.5"));
    ClickAtLeft(dialog.previewBox());
    ClickAtLeft(dialog.okButton());
    EXPECT_FALSE(dialog.isVisible());
  });
  // Valid input opens no message box.
  EXPECT_TRUE(port.Messages().empty());
  const SacnSettings engine = Engine();
  EXPECT_FALSE(engine.send);
  EXPECT_TRUE(engine.receive);
  EXPECT_EQ(engine.firstUniverse, 7);
  EXPECT_EQ(engine.secondUniverse, 63999);
  EXPECT_EQ(engine.priority, 200);
  EXPECT_EQ(engine.sourceName, "舞台左");
  EXPECT_FALSE(engine.multicast);
  EXPECT_EQ(engine.destination, 0x7F000005u);
  // The TTL is still the 3 from SetUp, because its spin box was disabled and never edited.
  EXPECT_EQ(engine.ttl, 3);
  EXPECT_TRUE(engine.acceptPreview);
  EXPECT_EQ(engine.cid, cid) << "the console keeps its CID";

  EXPECT_EQ(Stored("SEND_EN"), "0");
  EXPECT_EQ(Stored("RECV_EN"), "1");
  EXPECT_EQ(Stored("UNIVERSE1"), "7");
  EXPECT_EQ(Stored("UNIVERSE2"), "63999");
  EXPECT_EQ(Stored("PRIORITY"), "200");
  EXPECT_EQ(Stored("SOURCE_NAME"), "舞台左");
  EXPECT_EQ(Stored("MULTICAST_EN"), "0");
  EXPECT_EQ(Stored("TO_IPADDR"), "127.0.0.5");
  EXPECT_EQ(Stored("PREVIEW_EN"), "1");
  // The CID is stored in its text form and matches the one the engine kept.
  EXPECT_EQ(Stored("CID"), sacn::CidText(cid));
}

TEST_F(SacnSettingsDialogTest, CancelChangesNothing) {
  OpenDialog([&](SacnSettingsDialog& dialog) {
    ClickAtLeft(dialog.receiveBox());
    TypeInto(dialog.universeEdit(0), QStringLiteral("99"));
    ClickAtLeft(dialog.cancelButton());
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_FALSE(Engine().receive);
  EXPECT_EQ(Engine().firstUniverse, 11);
  // UNIVERSE1 is missing, not just unchanged, so Cancel wrote nothing to the settings file.
  EXPECT_EQ(Stored("UNIVERSE1"), "(missing)");
}

// One refusal case holds a label for the trace, the edit that makes the input invalid, and the
// message text that refusal must show.
struct BadInput {
  const char* what;
  std::function<void(SacnSettingsDialog&)> enter;
  const char* message;
};

TEST_F(SacnSettingsDialogTest, BadInputIsRefusedWithAMessageAndNothingIsSaved) {
  const BadInput cases[] = {
      {"universe 0", [](auto& d) { TypeInto(d.universeEdit(0), QStringLiteral("0")); }, kSacnBadUniverseText},
      {"universe 64000", [](auto& d) { TypeInto(d.universeEdit(1), QStringLiteral("64000")); },
       kSacnBadUniverseText},
      {"universe empty", [](auto& d) { TypeInto(d.universeEdit(1), QString()); }, kSacnBadUniverseText},
      {"priority 201", [](auto& d) { TypeInto(d.priorityEdit(), QStringLiteral("201")); },
       kSacnBadPriorityText},
      {"no source name", [](auto& d) { TypeInto(d.nameEdit(), QStringLiteral("  ")); }, kSacnEmptyNameText},
      {"unicast without an address", [](auto& d) { ClickAtLeft(d.unicastButton()); },
       kSacnBadDestinationText},
      {"unicast to a partial address",
       [](auto& d) {
         ClickAtLeft(d.unicastButton());
         TypeInto(d.destinationEdit(), QStringLiteral("192.168.1"));
       },
       kSacnBadDestinationText},
      {"unicast to 0.0.0.0",
       [](auto& d) {
         ClickAtLeft(d.unicastButton());
         TypeInto(d.destinationEdit(), QStringLiteral("0.0.0.0"));
       },
       kSacnBadDestinationText},
  };
  // Each case opens a fresh dialog on the unchanged engine, so one case's edits cannot carry into
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The message count taken before each case lets the check below demand exactly one new
    // message.
    const std::size_t before = port.Messages().size();
    OpenDialog([&](SacnSettingsDialog& dialog) {
      // Because the receive box was toggled, a receive flag still false afterwards shows that a
      // refused OK also drops valid edits.
      ClickAtLeft(dialog.receiveBox());  // a good edit that must not be saved either
      c.enter(dialog);
      ClickAtLeft(dialog.okButton());
      // After the refused OK, Escape closes the dialog without saving.
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open for a correction";
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // Exactly one message per refusal: the dialog reports the bad field and does not apply
    // anything.
    ASSERT_EQ(port.Messages().size(), before + 1);
    EXPECT_EQ(port.LastMessage().text, c.message);
    EXPECT_EQ(port.LastMessage().caption, "sACN设置");
    EXPECT_FALSE(Engine().receive);
    EXPECT_EQ(Stored("RECV_EN"), "(missing)");
  }
}

// The dialog is built directly with a feed that captures seen by reference, so whatever the test
// puts in seen is what the dialog's next refresh returns.
TEST_F(SacnSettingsDialogTest, TheLiveListShowsTheSourcesOfItsFeedAndFollowsThem) {
  SacnSourceInfo desk;
  desk.name = "Lighting desk";
  // 0x7F000102 is shown as the dotted address 127.0.1.2.
  desk.address = 0x7F000102;
  desk.priority = 150;
  desk.universes = {1, 2};
  desk.packetsPerSecond = 44;
  std::vector<SacnSourceInfo> seen = {desk};
  SacnSettingsDialog dialog(
      console().netEngine(),
      [&] {
        // The fields are given by position: the source list, default counters, network on, and an
        // empty open error.
        return SacnLiveState{seen, {}, true, {}};
      },
      console().settings(), port, window.get());
  dialog.show();
  QTableWidget* table = dialog.sourceTable();
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->horizontalHeaderItem(SacnSettingsDialog::kRateColumn)->text(), QStringLiteral("包/秒"));
  const QString first[] = {QStringLiteral("Lighting desk"), QStringLiteral("127.0.1.2"),
                           QStringLiteral("150"), QStringLiteral("1, 2"), QStringLiteral("44")};
  // There are five columns: name, address, priority, universes joined by ", ", and packets per
  // second.
  for (int column = 0; column < 5; ++column) EXPECT_EQ(table->item(0, column)->text(), first[column]);

  SacnSourceInfo media;
  media.name = "媒体服务器";
  media.address = 0x7F000103;
  media.priority = 100;
  media.universes = {2};
  media.packetsPerSecond = 1;
  // Replacing the list does not update the table at once, so qWaitFor processes events until a
  // refresh shows the new source in the same single row.
  seen = {media};
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->item(0, 0)->text() == QStringLiteral("媒体服务器"); },
                              testing::kWaitMs));
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, SacnSettingsDialog::kUniversesColumn)->text(), QStringLiteral("2"));
  seen.clear();
  // An empty feed must empty the table, so a source that goes away is removed from the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 0; }, testing::kWaitMs)) << "a source gone";
  dialog.reject();
}

TEST_F(SacnSettingsDialogTest, TheCountersAndTheStatusFollowTheFeed) {
  SacnLiveState state;
  state.networkOn = true;
  state.counters = {
      .merged = 1200, .malformed = 3, .stale = 2, .preview = 0, .otherUniverse = 7, .tooManySources = 45};
  SacnSettingsDialog dialog(
      console().netEngine(), [&] { return state; }, console().settings(), port, window.get());
  dialog.show();
  QLabel* counters = dialog.countersLabel();
  EXPECT_TRUE(counters->isVisible());
  EXPECT_EQ(counters->text(), QStringLiteral("已合并: 1200   序号过期: 2   格式错误: 3\n预览被忽略: 0   "
                                             "其他宇宙: 7   超出8个源被忽略: 45"));
  // With the network on and no open error, the status line stays hidden.
  EXPECT_FALSE(dialog.statusLabel()->isVisible());
  state.counters.merged = 1300;
  state.counters.preview = 9;
  state.networkOn = false;
  // The trailing space in "1300 " stops a value such as 13000 from also matching the prefix.
  ASSERT_TRUE(QTest::qWaitFor([&] { return counters->text().startsWith(QStringLiteral("已合并: 1300 ")); },
                              testing::kWaitMs));
  EXPECT_TRUE(counters->text().contains(QStringLiteral("预览被忽略: 9 ")));
  EXPECT_TRUE(dialog.statusLabel()->isVisible()) << "the network switched off while the dialog is open";
  EXPECT_EQ(dialog.statusLabel()->text(), QString::fromUtf8(kSacnNetworkOffText));
  dialog.reject();
}

// A status case sets the network switch and the port-open error, and gives the status text
// expected for them.
struct StatusCase {
  const char* what;
  bool networkOn;
  std::string openError;
  QString shown;  // empty: the status line is hidden
};

// A network that is off takes precedence over any port error, and a port error alone is shown
// after a prefix saying that only receiving is affected.
TEST_F(SacnSettingsDialogTest, TheStatusLineSaysWhySacnDoesNothing) {
  const std::string portError = "UDP端口5568无法打开（bind: Address already in use）！";
  const StatusCase cases[] = {
      {"network on, port open", true, "", QString()},
      {"network off", false, "", QString::fromUtf8(kSacnNetworkOffText)},
      {"network off outweighs an old port error", false, portError, QString::fromUtf8(kSacnNetworkOffText)},
      {"port not opened", true, portError,
       QStringLiteral("无法接收sACN（发送不受影响）：UDP端口5568无法打开（bind: Address already in use）！")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The feed captures state by reference, but the dialog is rejected within the same iteration,
    // so the feed never outlives state.
    const SacnLiveState state{{}, {}, c.networkOn, c.openError};
    SacnSettingsDialog dialog(
        console().netEngine(), [&] { return state; }, console().settings(), port, window.get());
    dialog.show();
    // The status line is visible exactly when the expected text is not empty.
    EXPECT_EQ(dialog.statusLabel()->isVisible(), !c.shown.isEmpty());
    EXPECT_EQ(dialog.statusLabel()->text(), c.shown);
    dialog.reject();
  }
}

}  // namespace
}  // namespace tavir
