// Imports QLC+ fixture definitions through the real Fixwright window: the file menu, the mode
// dialog and the library browser, all with mouse clicks and typing. File dialogs and messages go
// through a scripted operator; the definitions are written by the tests.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <memory>

#include "common/fixture_library_file.h"
#include "editor/fixture_page.h"
#include "editor/fixwright_dlg.h"
#include "editor/qxf_library_browser.h"
#include "editor/qxf_mode_dialog.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

using namespace tavir;
using tavir::testing::ScriptedOperator;
using tavir::testing::TempDir;

namespace {

int GoogleTestFailures() {
  return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().total_part_count();
}

std::string Channels(const std::vector<std::string>& names, const std::string& preset) {
  std::string text;
  for (const std::string& name : names)
    text += " <Channel Name=\"" + name + "\" Preset=\"" + preset + "\"/>\n";
  return text;
}

std::string ModeXml(const std::string& name, const std::vector<std::string>& channels) {
  std::string text = " <Mode Name=\"" + name + "\">\n";
  for (std::size_t i = 0; i < channels.size(); ++i)
    text += "  <Channel Number=\"" + std::to_string(i) + "\">" + channels[i] + "</Channel>\n";
  return text + " </Mode>\n";
}

std::string DefinitionXml(const std::string& manufacturer, const std::string& model, const std::string& type,
                          const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE FixtureDefinition>\n"
         "<FixtureDefinition xmlns=\"http://www.qlcplus.org/FixtureDefinition\">\n <Manufacturer>" +
         manufacturer + "</Manufacturer>\n <Model>" + model + "</Model>\n <Type>" + type + "</Type>\n" +
         body + "</FixtureDefinition>\n";
}

// An RGB par with a 3-channel mode, a 48-channel mode that cannot be imported, and a 5-channel mode.
std::string ParXml() {
  std::vector<std::string> dimmers;
  for (int i = 1; i <= 45; ++i) dimmers.push_back("Cell " + std::to_string(i));
  std::vector<std::string> wide = {"Red", "Green", "Blue"};
  wide.insert(wide.end(), dimmers.begin(), dimmers.end());
  return DefinitionXml(
      "Acme", "Par 7", "Color Changer",
      Channels({"Red"}, "IntensityRed") + Channels({"Green"}, "IntensityGreen") +
          Channels({"Blue"}, "IntensityBlue") + Channels({"Dimmer"}, "IntensityMasterDimmer") +
          Channels({"Strobe"}, "ShutterStrobeSlowFast") + Channels(dimmers, "IntensityDimmer") +
          ModeXml("3 Channel", {"Red", "Green", "Blue"}) + ModeXml("48 Channel", wide) +
          ModeXml("5 Channel", {"Dimmer", "Red", "Green", "Blue", "Strobe"}));
}

std::string SpotXml() {
  return DefinitionXml("Brightline", "Spot 250", "Moving Head",
                       Channels({"Pan"}, "PositionPan") + Channels({"Pan fine"}, "PositionPanFine") +
                           Channels({"Tilt"}, "PositionTilt") + Channels({"Tilt fine"}, "PositionTiltFine") +
                           ModeXml("Standard", {"Pan", "Tilt"}) +
                           ModeXml("Extended", {"Pan", "Pan fine", "Tilt", "Tilt fine"}));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void ClickRow(QTreeWidget* tree, QTreeWidgetItem* item) {
  QVERIFY(item != nullptr);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

QStringList VisibleEntries(QTreeWidget* tree) {
  QStringList shown;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* manufacturer = tree->topLevelItem(i);
    if (manufacturer->isHidden()) continue;
    for (int j = 0; j < manufacturer->childCount(); ++j) {
      if (!manufacturer->child(j)->isHidden())
        shown << manufacturer->text(0) + "/" + manufacturer->child(j)->text(0);
    }
  }
  return shown;
}

}  // namespace

class QxfImportWindowTest : public QObject {
  Q_OBJECT

 private:
  QLineEdit* Field(EditorField field) { return window->FixturePage()->Field(field); }
  std::filesystem::path Library() const { return dir->path() / "TR-Fixture"; }

  // Opens the file menu on the menu bar and clicks `action` in it, as an operator does.
  void ClickMenuItem(QAction* action) {
    QMenuBar* bar = window->MenuBar();
    QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QVERIFY(menu != nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  }

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ScriptedOperator> op;
  std::unique_ptr<CFixwrightDlg> window;
  // What the test does inside the next dialog the window runs.
  std::function<void(QDialog&)> inDialog;
  int dialogsRun = 0;
  int failuresBefore = 0;

 private slots:
  void init() {
    failuresBefore = GoogleTestFailures();
    dir = std::make_unique<TempDir>();
    op = std::make_unique<ScriptedOperator>();
    window = std::make_unique<CFixwrightDlg>(dir->path(), op.get());
    window->SetQxfFolder(dir->path() / "qlc");
    dialogsRun = 0;
    window->SetDialogRunner([this](QDialog& dialog) {
      ++dialogsRun;
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      if (inDialog) inDialog(dialog);
    });
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  void cleanup() {
    inDialog = nullptr;
    window.reset();
    op.reset();
    dir.reset();
    QCOMPARE(GoogleTestFailures(), failuresBefore);
  }

  void fileMenuHoldsTheImportCommands() {
    QMenu* menu = window->MenuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->title(), QStringLiteral("文件(&F)"));
    QCOMPARE(window->ImportQxfAction()->text(), QStringLiteral("导入QLC+灯具(&I)..."));
    QCOMPARE(window->BrowseQxfAction()->text(), QStringLiteral("QLC+灯库浏览(&B)..."));
  }

  void importChoosesAModeFillsTheEditorAndSaves() {
    const std::filesystem::path definition = dir->path() / "qlc" / "Acme" / "par.qxf";
    WriteText(definition, ParXml());
    op->QueueOpenFile(definition);
    inDialog = [](QDialog& dialog) {
      auto* modes = dynamic_cast<QxfModeDialog*>(&dialog);
      QVERIFY(modes != nullptr);
      QCOMPARE(dialog.windowTitle(), QStringLiteral("选择灯具模式"));
      QCOMPARE(modes->ModeList()->topLevelItemCount(), 3);
      QCOMPARE(modes->ModeList()->topLevelItem(1)->text(1), QStringLiteral("48"));
      // The mode of 48 channels says why it cannot be imported, and "导入" is off.
      ClickRow(modes->ModeList(), modes->ModeList()->topLevelItem(1));
      QVERIFY(modes->Notes()->toPlainText().contains(QStringLiteral("共48个通道")));
      QVERIFY(!modes->ImportButton()->isEnabled());
      ClickRow(modes->ModeList(), modes->ModeList()->topLevelItem(2));
      QVERIFY(modes->ImportButton()->isEnabled());
      QTest::mouseClick(modes->ImportButton(), Qt::LeftButton);
    };
    ClickMenuItem(window->ImportQxfAction());
    QTRY_COMPARE(dialogsRun, 1);
    QCOMPARE(op->FileRequests().at(0).filter, std::string("QLC+灯具定义(*.qxf)|*.qxf||"));
    QCOMPARE(op->FileRequests().at(0).startFolder, dir->path() / "qlc");
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("Par 7 (5 Channel)"));
    QCOMPARE(Field(EditorField::Manufacturer)->text(), QStringLiteral("Acme"));
    QCOMPARE(Field(EditorField::ChannelCount)->text(), QStringLiteral("5"));
    QCOMPARE(Field(EditorField::Red)->text(), QStringLiteral("2"));
    QCOMPARE(Field(EditorField::Blue)->text(), QStringLiteral("4"));
    QVERIFY(window->FixturePage()->RgbCheck()->isChecked());
    QVERIFY(window->FixturePage()->KindRadio(FixtureKind::EffectLight)->isChecked());
    QVERIFY(op->Messages().empty());

    // Saved as usual: the dialog proposes a safe file title, the file reads back as the record.
    op->QueueSaveFile(Library() / "Acme par");
    QTest::mouseClick(window->FixturePage()->SaveButton(), Qt::LeftButton);
    QCOMPARE(op->FileRequests().at(1).proposedName, std::string("Acme - Par 7 (5 Channel)"));
    auto saved = LoadFixtureLibrary(Library() / "Acme par.trt");
    QVERIFY(saved.ok());
    QCOMPARE(saved.value(), window->Editor().Record());
    QCOMPARE(saved.value().channelIcons[4], ChannelIcon::Strobe);
    QCOMPARE(saved.value().channelDescriptions[0], std::string("Dimmer"));
  }

  void cancellingTheModeDialogKeepsTheDocument() {
    const std::filesystem::path definition = dir->path() / "par.qxf";
    WriteText(definition, ParXml());
    op->QueueOpenFile(definition);
    inDialog = [](QDialog& dialog) {
      QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    };
    ClickMenuItem(window->ImportQxfAction());
    QTRY_COMPARE(dialogsRun, 1);
    QCOMPARE(Field(EditorField::Name)->text(), QString());
    QCOMPARE(int{window->Editor().Record().channelCount}, 0);
  }

  void aRefusedDefinitionIsToldWithItsReasonAndChangesNothing() {
    const std::filesystem::path definition = dir->path() / "broken.qxf";
    WriteText(definition, "<FixtureDefinition><Manufacturer>Acme");
    op->QueueOpenFile(definition);
    ClickMenuItem(window->ImportQxfAction());
    QTRY_COMPARE(op->Messages().size(), std::size_t{1});
    QCOMPARE(dialogsRun, 0);
    QVERIFY(op->Messages()[0].starts_with("无法导入灯具定义："));
    QVERIFY(op->Messages()[0].find("not XML") != std::string::npos);
    QCOMPARE(op->LastMessage().caption, std::string("信息提示"));
    QCOMPARE(int{window->Editor().Record().channelCount}, 0);
  }

  void browserSearchFindsAModelInTwoClicks() {
    WriteText(dir->path() / "qlc" / "Acme" / "par.qxf", ParXml());
    WriteText(dir->path() / "qlc" / "Brightline" / "spot.qxf", SpotXml());
    WriteText(dir->path() / "other" / "spot.qxf", SpotXml());
    inDialog = [this](QDialog& dialog) {
      auto* browser = dynamic_cast<QxfLibraryBrowser*>(&dialog);
      QVERIFY(browser != nullptr);
      QCOMPARE(dialog.windowTitle(), QStringLiteral("QLC+灯库浏览"));
      QCOMPARE(VisibleEntries(browser->Tree()),
               (QStringList{"Acme/Par 7 (3 Channel)", "Acme/Par 7 (48 Channel)", "Acme/Par 7 (5 Channel)",
                            "Brightline/Spot 250 (Standard)", "Brightline/Spot 250 (Extended)"}));
      QVERIFY(!browser->ImportButton()->isEnabled());
      browser->SearchEdit()->setFocus();
      QTest::keyClicks(browser->SearchEdit(), QStringLiteral("SPOT ext"));
      QCOMPARE(VisibleEntries(browser->Tree()), QStringList{"Brightline/Spot 250 (Extended)"});
      // The search opened the manufacturer: a click on the model and one on "导入".
      QTreeWidgetItem* spot = browser->Tree()->topLevelItem(1)->child(1);
      QVERIFY(spot->parent()->isExpanded());
      QVERIFY(!browser->Tree()->topLevelItem(0)->isExpanded());
      QTest::mouseClick(browser->Tree()->viewport(), Qt::LeftButton, {},
                        browser->Tree()->visualItemRect(spot).center());
      QVERIFY(browser->ImportButton()->isEnabled());
      QTest::mouseClick(browser->ImportButton(), Qt::LeftButton);
    };
    ClickMenuItem(window->BrowseQxfAction());
    QTRY_COMPARE(dialogsRun, 1);
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("Spot 250 (Extended)"));
    QVERIFY(window->FixturePage()->KindRadio(FixtureKind::MovingHead)->isChecked());
    QCOMPARE(Field(EditorField::X)->text(), QStringLiteral("1"));
    QCOMPARE(Field(EditorField::XFine)->text(), QStringLiteral("2"));
    QCOMPARE(Field(EditorField::Y)->text(), QStringLiteral("3"));
    QCOMPARE(Field(EditorField::YFine)->text(), QStringLiteral("4"));
    QVERIFY(op->Messages().empty());
  }

  void browserModesOfTooManyChannelsCannotBeChosenAndAnotherFolderCanBeTyped() {
    WriteText(dir->path() / "qlc" / "Acme" / "par.qxf", ParXml());
    WriteText(dir->path() / "other" / "spot.qxf", SpotXml());
    const QString other = QString::fromStdString((dir->path() / "other").string());
    inDialog = [&](QDialog& dialog) {
      auto* browser = dynamic_cast<QxfLibraryBrowser*>(&dialog);
      QVERIFY(browser != nullptr);
      browser->Tree()->expandAll();
      ClickRow(browser->Tree(), browser->Tree()->topLevelItem(0)->child(1));  // 48 channels
      QVERIFY(!browser->ImportButton()->isEnabled());

      browser->FolderEdit()->setFocus();
      browser->FolderEdit()->selectAll();
      QTest::keyClicks(browser->FolderEdit(), other);
      QTest::keyClick(browser->FolderEdit(), Qt::Key_Return);
      QCOMPARE(VisibleEntries(browser->Tree()),
               (QStringList{"Brightline/Spot 250 (Standard)", "Brightline/Spot 250 (Extended)"}));
      QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    };
    ClickMenuItem(window->BrowseQxfAction());
    QTRY_COMPARE(dialogsRun, 1);
    QCOMPARE(int{window->Editor().Record().channelCount}, 0);
    // The typed folder is where the next browse and import start.
    QCOMPARE(window->QxfFolder(), dir->path() / "other");
  }
};

QTEST_MAIN(QxfImportWindowTest)
#include "qxf_import_window_test.moc"
