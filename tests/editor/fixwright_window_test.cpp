// Drives the real Fixwright window through its widgets. Every message, question and file dialog
// goes through a scripted operator, so nothing ever waits for a click.

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "common/fixture_library_file.h"
#include "editor/about_dialog.h"
#include "editor/channel_page.h"
#include "editor/fixture_page.h"
#include "editor/fixwright_dlg.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"
#include "ui_common/channel_icons.h"
#include "ui_common/qt_operator_port.h"

using namespace tavir;
using tavir::testing::ScriptedOperator;
using tavir::testing::TempDir;

namespace {

// ScriptedOperator reports unexpected dialogs through GoogleTest; outside a GoogleTest run those
// reports land in the ad hoc result, which each test checks when it ends.
int GoogleTestFailures() {
  return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().total_part_count();
}

std::string U(const QString& text) {
  return text.toStdString();
}

QImage IconImage(const QIcon& icon) {
  return icon.pixmap(kChannelIconPixels, kChannelIconPixels).toImage();
}
QImage IconImage(ChannelIcon icon) {
  return IconImage(ChannelIconImage(icon));
}

FixtureType SampleFixture(const std::string& firstDescription) {
  FixtureType fixture;
  fixture.kind = FixtureKind::EffectLight;
  fixture.channelCount = 4;
  fixture.rgbEnabled = 1;
  fixture.redChannel = 2;
  fixture.greenChannel = 3;
  fixture.blueChannel = 4;
  fixture.xChannel = fixture.yChannel = fixture.xFineChannel = fixture.yFineChannel = 1;
  fixture.channelIcons[0] = ChannelIcon::Dimmer;
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i)
    fixture.channelDescriptions[i] = "通道" + std::to_string(i + 1);
  fixture.channelDescriptions[0] = firstDescription;
  fixture.manufacturer = "光明灯光";
  fixture.name = "LED帕灯";
  fixture.iconName = "par";
  return fixture;
}

}  // namespace

class FixwrightWindowTest : public QObject {
  Q_OBJECT

 private:
  QLineEdit* Field(EditorField field) { return window->FixturePage()->Field(field); }
  QTableWidget* List() { return window->ChannelPage()->DescriptionList(); }
  QTreeWidget* Chooser() { return window->ChannelPage()->IconChooser(); }
  std::filesystem::path Library() const { return dir->path() / "TR-Fixture"; }

  // Replaces a field's text the way an operator does: select everything, then type.
  void Type(EditorField field, const QString& text) {
    QLineEdit* edit = Field(field);
    QVERIFY(edit->isEnabled());
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(edit, text);
    }
  }

  // Clicks a check box on its indicator, where an operator clicks.
  static void ClickCheck(QCheckBox* check) {
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  }

  void ShowChannelPage() { window->Tabs()->setCurrentIndex(1); }
  void ShowFixturePage() { window->Tabs()->setCurrentIndex(0); }

  void ClickIcon(ChannelIcon icon) {
    QTreeWidgetItem* item = Chooser()->topLevelItem(static_cast<int>(icon));
    QVERIFY(item != nullptr);
    Chooser()->scrollToItem(item);
    const QRect rect = Chooser()->visualItemRect(item);
    QTest::mouseClick(Chooser()->viewport(), Qt::LeftButton, {}, rect.center());
  }

  void SelectRow(int row) {
    List()->scrollToItem(List()->item(row, 1));
    const QRect rect = List()->visualRect(List()->model()->index(row, 1));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
  }

  std::filesystem::path WriteFixture(const FixtureType& fixture, const std::string& name) {
    const std::filesystem::path path = Library() / name;
    if (!SaveFixtureLibrary(path, fixture).ok()) qWarning("could not write %s", path.c_str());
    return path;
  }

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<ScriptedOperator> op;
  std::unique_ptr<CFixwrightDlg> window;
  std::vector<QString> dialogsRun;
  int failuresBefore = 0;

 private slots:
  void init() {
    failuresBefore = GoogleTestFailures();
    dir = std::make_unique<TempDir>();
    op = std::make_unique<ScriptedOperator>();
    window = std::make_unique<CFixwrightDlg>(dir->path(), op.get());
    dialogsRun.clear();
    window->SetDialogRunner([this](QDialog& dialog) {
      dialogsRun.push_back(dialog.windowTitle());
      // What the About box shows is checked while it exists.
      auto* text = dialog.findChild<QLabel*>(QStringLiteral("aboutText"));
      auto* icon = dialog.findChild<QLabel*>(QStringLiteral("aboutIcon"));
      auto* buttons = dialog.findChild<QDialogButtonBox*>();
      QVERIFY(text != nullptr && icon != nullptr && buttons != nullptr);
      QCOMPARE(text->text(), QStringLiteral("Fixwright，1.0 版"));
      QVERIFY(!icon->pixmap().isNull());
      QCOMPARE(buttons->buttons().size(), 1);
      QCOMPARE(buttons->buttons().front()->text(), QStringLiteral("确定"));
    });
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }

  void cleanup() {
    window.reset();
    op.reset();  // reports answers that were scripted but never asked for
    dir.reset();
    QCOMPARE(GoogleTestFailures(), failuresBefore);
  }

  void showsTheWindowItsTabsAndEveryText() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Fixwright V1.2"));
    QCOMPARE(window->Tabs()->count(), 2);
    QCOMPARE(window->Tabs()->tabText(0), QStringLiteral("灯库配置"));
    QCOMPARE(window->Tabs()->tabText(1), QStringLiteral("通道描述"));
    QCOMPARE(window->Tabs()->currentIndex(), 0);
    QVERIFY(window->FixturePage()->isVisible());

    QStringList texts;
    for (auto* label : window->findChildren<QLabel*>()) texts << label->text();
    for (auto* box : window->findChildren<QGroupBox*>()) texts << box->title();
    for (auto* button : window->findChildren<QAbstractButton*>()) texts << button->text();
    const char* expected[] = {"灯具类型",
                              "摇头/扫描灯",
                              "效果灯",
                              "烟雾机",
                              "硅箱",
                              "灯具",
                              "厂家名：",
                              "灯具名：",
                              "灯具图标：",
                              "通道总数：",
                              "通道定义",
                              "RGB",
                              "开RGB",
                              "红色通道：",
                              "绿色通道：",
                              "蓝色通道：",
                              "X/Y轴",
                              "X轴通道：",
                              "Y轴通道：",
                              "X轴微调通道：",
                              "Y轴微调通道：",
                              "新建灯库",
                              "打开灯库",
                              "保存灯库",
                              "另存灯库",
                              "请选择图标：",
                              "图标和 通道描述：",
                              "(单击可修改描述)",
                              "<<-----",
                              "选择，并设置通道描述"};
    for (const char* text : expected) QVERIFY2(texts.contains(QString::fromUtf8(text)), text);

    for (QWidget* page :
         {static_cast<QWidget*>(window->FixturePage()), static_cast<QWidget*>(window->ChannelPage())}) {
      QVERIFY(page->autoFillBackground());
      QCOMPARE(page->palette().color(QPalette::Window), QColor(255, 240, 230));
    }
    QVERIFY(window->FixturePage()->KindRadio(FixtureKind::MovingHead)->isChecked());
    QVERIFY(!window->FixturePage()->RgbCheck()->isChecked());
    QVERIFY(Field(EditorField::Manufacturer)->isReadOnly());
    QVERIFY(Field(EditorField::IconName)->isReadOnly());
    QVERIFY(!Field(EditorField::Name)->isReadOnly());
    QVERIFY(!window->ChannelPage()->DescribeWithIconCheck()->isChecked());

    QCOMPARE(List()->horizontalHeaderItem(0)->text(), QStringLiteral("图标  |   通道描述"));
    QCOMPARE(List()->horizontalHeaderItem(1)->text(), QStringLiteral("通道"));
    QCOMPARE(List()->columnWidth(0), 180);
    QCOMPARE(List()->columnWidth(1), 40);
    QVERIFY(List()->showGrid());
    QCOMPARE(List()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(Chooser()->headerItem()->text(0), QStringLiteral("图标"));
    QCOMPARE(Chooser()->columnWidth(0), 100);
    QCOMPARE(Chooser()->topLevelItemCount(), 26);
    for (int code = 0; code < 26; ++code) {
      const auto icon = static_cast<ChannelIcon>(code);
      QCOMPARE(U(Chooser()->topLevelItem(code)->text(0)), std::string(ChannelIconName(icon)));
      const QImage image = IconImage(Chooser()->topLevelItem(code)->icon(0));
      QVERIFY2(!image.isNull(), ChannelIconName(icon).data());
      QCOMPARE(image, IconImage(icon));
    }
    QCOMPARE(Chooser()->topLevelItem(12)->text(0), QStringLiteral("X轴"));
  }

  void startFieldEnablingFollowsKindAndRgb() {
    struct Case {
      FixtureKind kind;
      bool xy;
    };
    for (Case c : {Case{FixtureKind::EffectLight, false}, Case{FixtureKind::SmokeMachine, false},
                   Case{FixtureKind::DimmerPack, false}, Case{FixtureKind::MovingHead, true}}) {
      QTest::mouseClick(window->FixturePage()->KindRadio(c.kind), Qt::LeftButton);
      QCOMPARE(window->Editor().Record().kind, c.kind);
      for (EditorField f : {EditorField::X, EditorField::Y, EditorField::XFine, EditorField::YFine}) {
        QCOMPARE(Field(f)->isEnabled(), c.xy);
      }
      for (EditorField f : {EditorField::Red, EditorField::Green, EditorField::Blue})
        QVERIFY(!Field(f)->isEnabled());
    }
    ClickCheck(window->FixturePage()->RgbCheck());
    QCOMPARE(window->Editor().Record().rgbEnabled, 1);
    for (EditorField f : {EditorField::Red, EditorField::Green, EditorField::Blue})
      QVERIFY(Field(f)->isEnabled());
    ClickCheck(window->FixturePage()->RgbCheck());
    QCOMPARE(window->Editor().Record().rgbEnabled, 0);
    QVERIFY(!Field(EditorField::Red)->isEnabled());
  }

  void zeroCountIsRefusedBySaveAndTheChannelPageButNotBySaveAs() {
    QTest::mouseClick(window->FixturePage()->SaveButton(), Qt::LeftButton);
    ShowChannelPage();
    QVERIFY(window->ChannelPage()->isVisible());
    QCOMPARE(op->Messages(), (std::vector<std::string>{"通道总数不能为0 ！", "通道总数不能为0 ！"}));
    QCOMPARE(op->LastMessage().caption, std::string("信息提示"));
    QCOMPARE(List()->rowCount(), 0);

    ShowFixturePage();
    op->QueueSaveFile(Library() / "zero");
    QTest::mouseClick(window->FixturePage()->SaveAsButton(), Qt::LeftButton);
    auto saved = LoadFixtureLibrary(Library() / "zero.trt");
    QVERIFY(saved.ok());
    QCOMPARE(saved.value().channelCount, 0);
  }

  void countFieldCorrectsWithoutAMessage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("in range") << "12" << 12 << "12";
    QTest::newRow("above 40") << "41" << 1 << "1";
    QTest::newRow("low 8 bits") << "257" << 1 << "1";
    QTest::newRow("zero") << "0" << 1 << "1";
    QTest::newRow("emptied") << "" << 1 << "1";
  }
  void countFieldCorrectsWithoutAMessage() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QString, shown);
    Type(EditorField::ChannelCount, QStringLiteral("7"));
    Type(EditorField::ChannelCount, typed);
    QCOMPARE(int{window->Editor().Record().channelCount}, count);
    QCOMPARE(Field(EditorField::ChannelCount)->text(), shown);
    QVERIFY(op->Messages().empty());
  }

  void channelNumberAboveTheCountGivesOneMessageAndOne() {
    Type(EditorField::ChannelCount, "8");
    Type(EditorField::X, "9");
    QCOMPARE(op->Messages(), std::vector<std::string>{"通道号 不能大于 总通道数！"});
    QCOMPARE(op->LastMessage().caption, std::string("信息提示"));
    QCOMPARE(Field(EditorField::X)->text(), QStringLiteral("1"));
    QCOMPARE(int{window->Editor().Record().xChannel}, 1);

    // Typing 5 marks channel 5 as the X axis, which the channel page shows.
    op->Clear();
    Type(EditorField::X, "5");
    QVERIFY(op->Messages().empty());
    ShowChannelPage();
    QCOMPARE(List()->rowCount(), 8);
    QCOMPARE(List()->item(4, 0)->text(), QStringLiteral("X轴"));
    QCOMPARE(List()->item(4, 1)->text(), QStringLiteral("5"));
    QCOMPARE(IconImage(List()->item(4, 0)->icon()), IconImage(ChannelIcon::XAxis));
    QCOMPARE(List()->item(0, 0)->text(), QStringLiteral("X轴"));  // marked while the field showed 1
  }

  void eachChannelFieldMarksItsChannelAndLeavesTheOldOne() {
    Type(EditorField::ChannelCount, "9");
    ClickCheck(window->FixturePage()->RgbCheck());
    const struct {
      EditorField field;
      const char* typed;
      const char* description;
      ChannelIcon icon;
    } cases[] = {{EditorField::Red, "2", "红色", ChannelIcon::Red},
                 {EditorField::Green, "3", "绿色", ChannelIcon::Green},
                 {EditorField::Blue, "4", "蓝色", ChannelIcon::Blue},
                 {EditorField::X, "5", "X轴", ChannelIcon::XAxis},
                 {EditorField::Y, "6", "Y轴", ChannelIcon::YAxis},
                 {EditorField::XFine, "7", "X微调", ChannelIcon::XFine},
                 {EditorField::YFine, "8", "Y微调", ChannelIcon::YFine}};
    for (const auto& c : cases) Type(c.field, QString::fromLatin1(c.typed));
    Type(EditorField::Red, "9");  // channel 2 keeps "红色"
    QVERIFY(op->Messages().empty());
    ShowChannelPage();
    for (const auto& c : cases) {
      const int row = QString::fromLatin1(c.typed).toInt() - 1;
      QCOMPARE(List()->item(row, 0)->text(), QString::fromUtf8(c.description));
      QCOMPARE(IconImage(List()->item(row, 0)->icon()), IconImage(c.icon));
    }
    QCOMPARE(List()->item(8, 0)->text(), QStringLiteral("红色"));
  }

  void newAsksThenResetsTheFields() {
    WriteFixture(SampleFixture("总调光"), "par.trt");
    op->QueueOpenFile(Library() / "par.trt");
    QTest::mouseClick(window->FixturePage()->OpenButton(), Qt::LeftButton);
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("LED帕灯"));

    op->QueueAsk(false);
    QTest::mouseClick(window->FixturePage()->NewButton(), Qt::LeftButton);
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("LED帕灯"));

    op->QueueAsk(true);
    QTest::mouseClick(window->FixturePage()->NewButton(), Qt::LeftButton);
    QCOMPARE(op->Questions(), (std::vector<std::string>{"放弃当前编辑的灯库，创建新灯库吗 ？",
                                                        "放弃当前编辑的灯库，创建新灯库吗 ？"}));
    QVERIFY(op->Messages().empty());
    for (EditorField f : {EditorField::Manufacturer, EditorField::Name, EditorField::IconName}) {
      QCOMPARE(Field(f)->text(), QString());
    }
    for (EditorField f : {EditorField::ChannelCount, EditorField::X, EditorField::Y, EditorField::XFine,
                          EditorField::YFine}) {
      QCOMPARE(Field(f)->text(), QStringLiteral("1"));
      QVERIFY(Field(f)->isEnabled());
    }
    QCOMPARE(Field(EditorField::Red)->text(), QStringLiteral("2"));
    QVERIFY(!Field(EditorField::Red)->isEnabled());
    QVERIFY(!window->FixturePage()->RgbCheck()->isChecked());
    QVERIFY(window->FixturePage()->KindRadio(FixtureKind::MovingHead)->isChecked());
    QCOMPARE(int{window->Editor().Record().channelCount}, 1);
    QVERIFY(window->Editor().CurrentPath().empty());
  }

  void aFileFromTheCommandLineOpensWithoutADialog() {
    WriteFixture(SampleFixture("总调光"), "par.trt");
    window->OpenLibraryFile(Library() / "par.trt");
    QVERIFY(op->FileRequests().empty());
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("LED帕灯"));
    QCOMPARE(window->Editor().CurrentPath(), Library() / "par.trt");

    window->OpenLibraryFile(Library() / "missing.trt");
    // A file that cannot be read changes nothing.
    QCOMPARE(Field(EditorField::Name)->text(), QStringLiteral("LED帕灯"));
    QCOMPARE(window->Editor().CurrentPath(), Library() / "par.trt");
    QCOMPARE(op->Messages().size(), std::size_t{1});
  }

  void openFillsThePagesAndTheListFollowsEachFile() {
    WriteFixture(SampleFixture("总调光"), "first.trt");
    WriteFixture(SampleFixture("频闪速度"), "second.trt");  // the same channel count
    op->QueueOpenFile(Library() / "first.trt");
    QTest::mouseClick(window->FixturePage()->OpenButton(), Qt::LeftButton);
    QCOMPARE(op->FileRequests().at(0).filter, std::string("灯库文件(*.trt)|*.trt||"));
    QCOMPARE(op->FileRequests().at(0).startFolder, Library());
    QCOMPARE(Field(EditorField::Manufacturer)->text(), QStringLiteral("光明灯光"));
    QCOMPARE(Field(EditorField::IconName)->text(), QStringLiteral("par"));
    QCOMPARE(Field(EditorField::ChannelCount)->text(), QStringLiteral("4"));
    QCOMPARE(Field(EditorField::Blue)->text(), QStringLiteral("4"));
    QVERIFY(window->FixturePage()->RgbCheck()->isChecked());
    QVERIFY(window->FixturePage()->KindRadio(FixtureKind::EffectLight)->isChecked());
    QVERIFY(!Field(EditorField::X)->isEnabled());

    ShowChannelPage();
    QCOMPARE(List()->rowCount(), 4);
    QCOMPARE(List()->item(0, 0)->text(), QStringLiteral("总调光"));
    QCOMPARE(IconImage(List()->item(0, 0)->icon()), IconImage(ChannelIcon::Dimmer));

    ShowFixturePage();
    op->QueueOpenFile(Library() / "second.trt");
    QTest::mouseClick(window->FixturePage()->OpenButton(), Qt::LeftButton);
    ShowChannelPage();
    QCOMPARE(List()->rowCount(), 4);
    QCOMPARE(List()->item(0, 0)->text(), QStringLiteral("频闪速度"));
    QVERIFY(op->Messages().empty());
  }

  void saveThroughTheDialogAppliesTheExtensionRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "spot"
                                  << "spot.trt";
    QTest::newRow("capitals") << "spot.TRT"
                              << "spot.TRT.trt";
    QTest::newRow("already trt") << "spot.trt"
                                 << "spot.trt";
  }
  void saveThroughTheDialogAppliesTheExtensionRule() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    Type(EditorField::ChannelCount, "3");
    Type(EditorField::Name, "Spot");
    op->QueueSaveFile(Library() / U(typed));
    QTest::mouseClick(window->FixturePage()->SaveButton(), Qt::LeftButton);
    QCOMPARE(op->FileRequests().size(), std::size_t{1});
    QCOMPARE(op->FileRequests()[0].title, std::string("保存灯库"));
    QCOMPARE(op->FileRequests()[0].filter, std::string("保存灯库(*.trt)|*.trt||"));
    QCOMPARE(op->FileRequests()[0].proposedName, std::string("Spot"));
    QVERIFY(op->FileRequests()[0].askBeforeOverwrite);
    auto saved = LoadFixtureLibrary(Library() / U(written));
    QVERIFY(saved.ok());
    QCOMPARE(saved.value(), window->Editor().Record());
    QVERIFY(op->Messages().empty());
  }

  void iconChooserSetsTheSelectedChannel() {
    Type(EditorField::ChannelCount, "3");
    ShowChannelPage();
    QCOMPARE(List()->rowCount(), 3);

    ClickIcon(ChannelIcon::Strobe);  // no row selected: nothing happens
    QCOMPARE(window->Editor().Record().channelIcons[0], ChannelIcon::Fader);
    QCOMPARE(IconImage(List()->item(0, 0)->icon()), IconImage(ChannelIcon::Fader));

    SelectRow(1);
    ClickIcon(ChannelIcon::Strobe);
    QCOMPARE(window->Editor().Record().channelIcons[1], ChannelIcon::Strobe);
    QCOMPARE(IconImage(List()->item(1, 0)->icon()), IconImage(ChannelIcon::Strobe));
    QCOMPARE(List()->item(1, 0)->text(), QStringLiteral("CH2"));

    ClickCheck(window->ChannelPage()->DescribeWithIconCheck());
    ClickIcon(ChannelIcon::Prism);
    QCOMPARE(List()->item(1, 0)->text(), QStringLiteral("棱镜"));
    QCOMPARE(window->Editor().Record().channelDescriptions[1], std::string("棱镜"));
    QCOMPARE(window->Editor().Record().channelIcons[1], ChannelIcon::Prism);
  }

  void descriptionsAreEditedInTheList() {
    Type(EditorField::ChannelCount, "2");
    ShowChannelPage();
    SelectRow(1);
    List()->setCurrentCell(1, 0);
    QTest::keyClick(List(), Qt::Key_F2);
    auto* editor = List()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QVERIFY(editor->isVisible());
    editor->selectAll();
    // Chinese text arrives as one key event carrying it, as from an input method.
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QStringLiteral("电机速度"), Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the list commits an edit through a queued call
    QCOMPARE(window->Editor().Record().channelDescriptions[1], std::string("电机速度"));
    QCOMPARE(List()->item(1, 0)->text(), QStringLiteral("电机速度"));
    QVERIFY(!(List()->item(1, 1)->flags() & Qt::ItemIsEditable));

    // Closing the window in the middle of an edit must not reach a document that is already gone.
    List()->setCurrentCell(0, 0);
    QTest::keyClick(List(), Qt::Key_F2);
    auto* openEdit = List()->viewport()->findChild<QLineEdit*>();
    QVERIFY(openEdit != nullptr);
    QTest::sendKeyEvent(QTest::Click, openEdit, Qt::Key_unknown, QStringLiteral("调光"), Qt::NoModifier);
    window.reset();
  }

  void channelIconsAreDistinctPicturesAndUnknownCodesHaveNone() {
    std::vector<QImage> seen;
    for (int code = 0; code < 26; ++code) {
      const QPixmap pixmap = ChannelIconPixmap(static_cast<ChannelIcon>(code));
      QVERIFY(!pixmap.isNull());
      QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(20, 20));
      const QImage image = pixmap.toImage();
      int drawn = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
      }
      QVERIFY2(drawn > 40, ChannelIconName(static_cast<ChannelIcon>(code)).data());
      for (const QImage& other : seen)
        QVERIFY2(image != other, ChannelIconName(static_cast<ChannelIcon>(code)).data());
      seen.push_back(image);
    }
    QVERIFY(ChannelIconPixmap(static_cast<ChannelIcon>(26)).isNull());
    QVERIFY(ChannelIconImage(static_cast<ChannelIcon>(200)).isNull());
    QVERIFY(ChannelIconResource(static_cast<ChannelIcon>(26)).isEmpty());
  }

  void fileDialogRequestsBecomeQtFiltersAndStartPaths() {
    QCOMPARE(QtFileFilter("保存灯库(*.trt)|*.trt||"), QStringLiteral("保存灯库(*.trt)"));
    QCOMPARE(QtFileFilter("a(*.a)|*.a|b(*.b)|*.b||"), QStringLiteral("a(*.a);;b(*.b)"));
    FileDialogRequest request;
    request.startFolder = "/work/TR-Fixture";
    QCOMPARE(QtSaveDialogStart(request), QStringLiteral("/work/TR-Fixture"));
    request.proposedName = "摇头灯";
    QCOMPARE(QtSaveDialogStart(request), QStringLiteral("/work/TR-Fixture/摇头灯"));
  }

  void aboutBoxIsReachedFromTheWindow() {
    QCOMPARE(window->AboutAction()->text(), QStringLiteral("关于 Fixwright(&A)..."));
    QVERIFY(window->actions().contains(window->AboutAction()));
    QCOMPARE(window->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto* corner = qobject_cast<QToolButton*>(window->Tabs()->cornerWidget(Qt::TopRightCorner));
    QVERIFY(corner != nullptr);
    QTest::mouseClick(corner, Qt::LeftButton);
    QCOMPARE(dialogsRun, std::vector<QString>{QStringLiteral("关于 Fixwright")});
  }
};

QTEST_MAIN(FixwrightWindowTest)
#include "fixwright_window_test.moc"
