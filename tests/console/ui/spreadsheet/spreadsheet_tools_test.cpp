// The batch edit dialog from "编辑列表" and from the grid's column menu, with real clicks and keys on
// its fields, and the scene import from the file menu into the grid, faders and title, read behind a
// progress dialog that cancels it.

#include "console/ui/spreadsheet/spreadsheet_tools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/ui/main/scene_grid_view.h"
#include "console/ui/spreadsheet/edit_table_grid_dialog.h"
#include "tests/console/core/spreadsheet/workbook_files.h"
#include "tests/console/ui/support/main_window_fixture.h"
#include "ui_common/qt_operator_port.h"

namespace tavir {
namespace {

class SpreadsheetToolsTest : public testing::MainWindowFixture {
 protected:
  void AddScenes(int count) {
    for (int i = 0; i < count; ++i) console().editor().InsertScene();
    QCoreApplication::processEvents();
  }
  QString GridText(int sceneRow, int column) {
    return window->grid()->model()->index(sceneRow - 1, column).data().toString();
  }
  const SceneStep& Step(int index) {
    return console().show().editedList().steps[static_cast<std::size_t>(index)];
  }

  // Runs `inDialog` while the batch edit dialog is open after `open`; the dialog is closed with
  // Escape afterwards when `inDialog` left it open. False when no dialog opened.
  bool WithDialog(const std::function<void()>& open,
                  const std::function<void(EditTableGridDialog&)>& inDialog) {
    bool ran = false;
    // The dialog may open inside `open` (a button) or after it (a menu item's queued call), and a
    // menu may be up first: look for it until it is there.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<EditTableGridDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      poll.stop();
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      inDialog(*dialog);
      ran = true;
      if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    open();
    (void)QTest::qWaitFor([&] { return ran; }, 1000);
    poll.stop();
    QCoreApplication::processEvents();
    return ran;
  }
  void ClickEditList() {
    QAbstractButton* button = ButtonWithText(QStringLiteral("编辑列表"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }
  // Clicks into the field, replaces its text by typing, and leaves it with Tab.
  static void Type(QLineEdit* field, const QString& text) {
    // Focus events only reach a field of the application's active window, and in a slow build the
    // main window's late activation can take that from the dialog after it opened.
    QApplication::setActiveWindow(field->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), field) << "Tab leaves the field";
  }
  static void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  }
};

TEST_F(SpreadsheetToolsTest, EditListSetsOneChannelOverARangeOfScenesAndCommitsOnClose) {
  AddScenes(6);
  const bool opened = WithDialog(
      [&] { ClickEditList(); },
      [&](EditTableGridDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("批量编辑 场景列表"));
        EXPECT_EQ(dialog.endSceneEdit()->text(), QStringLiteral("6"));
        Type(dialog.channelEdit(), QStringLiteral("10"));
        Type(dialog.levelEdit(), QStringLiteral("255"));
        Type(dialog.startSceneEdit(), QStringLiteral("3"));
        Type(dialog.endSceneEdit(), QStringLiteral("5"));
        Click(dialog.applyButton());
        for (int row = 1; row <= 6; ++row) {
          EXPECT_EQ(GridText(row, 13), row >= 3 && row <= 5 ? QStringLiteral("255") : QStringLiteral("0"))
              << row;
        }
      });
  ASSERT_TRUE(opened);
  QCoreApplication::processEvents();
  EXPECT_FALSE(console().editor().CommitPending());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Step(i).levels[0][9], i >= 2 && i <= 4 ? 255 : 0) << i;
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(SpreadsheetToolsTest, FieldsAreCorrectedWhenTheyLoseTheFocus) {
  AddScenes(8);
  ASSERT_TRUE(WithDialog([&] { ClickEditList(); },
                         [&](EditTableGridDialog& dialog) {
                           const struct {
                             QLineEdit* field;
                             const char* typed;
                             const char* corrected;
                           } cases[] = {
                               {dialog.channelEdit(), "600", "1"},  {dialog.channelEdit(), "512", "512"},
                               {dialog.channelEdit(), "", "1"},     {dialog.levelEdit(), "300", "0"},
                               {dialog.levelEdit(), "255", "255"},  {dialog.startSceneEdit(), "9", "1"},
                               {dialog.startSceneEdit(), "0", "1"}, {dialog.startSceneEdit(), "4", "4"},
                               {dialog.endSceneEdit(), "99", "8"},  {dialog.endSceneEdit(), "0", "8"},
                               {dialog.endSceneEdit(), "7", "7"},   {dialog.levelEdit(), "-5", "5"},
                           };
                           for (const auto& c : cases) {
                             Type(c.field, QString::fromUtf8(c.typed));
                             EXPECT_EQ(c.field->text(), QString::fromUtf8(c.corrected))
                                 << c.field->objectName().toStdString() << " " << c.typed;
                           }
                         }));
}

TEST_F(SpreadsheetToolsTest, AnEndBelowTheStartIsRefused) {
  AddScenes(6);
  ASSERT_TRUE(WithDialog([&] { ClickEditList(); },
                         [&](EditTableGridDialog& dialog) {
                           Type(dialog.startSceneEdit(), QStringLiteral("5"));
                           Type(dialog.endSceneEdit(), QStringLiteral("4"));
                           Click(dialog.applyButton());
                           EXPECT_TRUE(dialog.isVisible());
                         }));
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text, "设置的 结束场景号 小于开始场景号！！");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
}

TEST_F(SpreadsheetToolsTest, EditListIsRefusedWhilePlaying) {
  AddScenes(2);
  console().modes().playState = PlayState::Playing;
  EXPECT_FALSE(WithDialog([&] { ClickEditList(); }, [](EditTableGridDialog&) {}));
  console().modes().playState = PlayState::Stopped;
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"请先停止播放，再编辑！"});
}

TEST_F(SpreadsheetToolsTest, TheChannelMenuOfTheGridOpensTheEditOnItsChannel) {
  AddScenes(4);
  QHeaderView* header = window->grid()->horizontalHeader();
  const int column = kFirstChannelColumn + 2;  // channel 3, shown on the first page
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  QString channel;
  const bool opened = WithDialog(
      [&] {
        QTimer::singleShot(0, [&] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          ASSERT_NE(menu, nullptr);
          QAction* edit = nullptr;
          for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("编辑第3通道")) edit = action;
          }
          ASSERT_NE(edit, nullptr);
          menu->close();
          edit->trigger();
        });
        QTest::mousePress(header->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, at);
      },
      [&](EditTableGridDialog& dialog) { channel = dialog.channelEdit()->text(); });
  EXPECT_TRUE(opened);
  EXPECT_EQ(channel, QStringLiteral("3"));
}

TEST_F(SpreadsheetToolsTest, TheFileMenuImportsAWorkbookIntoTheGridAndTitle) {
  faders().channelScroller()->setValue(65);
  const std::filesystem::path path = folder.path() / "scenes.xlsx";
  testing::WriteXlsx(
      path, {{std::string("场号"), std::string("h"), std::string("f"), std::string("t"), std::string("1")},
             {1.0, 1.259, 3.0, testing::Cell{}, 300.0},
             {2.0, 2.0, 0.5, testing::Cell{}, -1.0}});
  port.QueueOpenFile(path);
  QAction* item = MenuItem(QStringLiteral("导入Excel场景文件..."));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->spreadsheetTools().importRunning(); }, 30000));
  EXPECT_EQ(window->windowTitle(), QString::fromStdString(path.string()));
  EXPECT_EQ(window->grid()->model()->rowCount(), console().editor().RowCount() - 1);
  EXPECT_EQ(console().editor().sceneCount(), 2);
  EXPECT_EQ(GridText(1, kHoldColumn), QStringLiteral("1.25"));
  EXPECT_EQ(GridText(1, kFirstChannelColumn), QStringLiteral("300"));
  EXPECT_EQ(GridText(2, kFirstChannelColumn), QStringLiteral("-1"));
  EXPECT_EQ(Step(0).holdTime, 125);
  EXPECT_EQ(faders().channelScroller()->value(), 1) << "the faders show channels 1 .. 32 again";
  EXPECT_EQ(window->grid()->firstShownChannel(), 0);
  ASSERT_EQ(port.FileRequests().size(), 1u);
  EXPECT_EQ(QtFileFilter(port.FileRequests()[0].filter), QStringLiteral("Excel File(*.xlsx *.xls)"));
}

TEST_F(SpreadsheetToolsTest, FileMenuExportWritesWhatTheImportReadsBack) {
  AddScenes(2);
  console().editor().SelectWholeRow(1);
  console().editor().SetSelectedHold("0.29");
  ASSERT_EQ(Step(0).holdTime, 29);
  const std::filesystem::path path = folder.path() / "exported.xlsx";
  port.QueueSaveFile(path);
  QAction* item = MenuItem(QStringLiteral("导出Excel场景文件..."));
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_EQ(port.FileRequests().size(), 1u);
  EXPECT_EQ(QtFileFilter(port.FileRequests()[0].filter), QStringLiteral("Excel File(*.xlsx)"));
  ASSERT_FALSE(port.Messages().empty());
  EXPECT_TRUE(port.Messages().back().starts_with("导出Excel场景文件成功！")) << port.Messages().back();
  const std::vector<SceneStep> exported(console().show().editedList().steps.begin(),
                                        console().show().editedList().steps.begin() + 2);

  console().editor().NewProgram();
  port.QueueOpenFile(path);
  MenuItem(QStringLiteral("导入Excel场景文件..."))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->spreadsheetTools().importRunning(); }, 30000));
  ASSERT_EQ(console().editor().sceneCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Step(i).holdTime, exported[static_cast<std::size_t>(i)].holdTime) << i;
    EXPECT_EQ(Step(i).fadeTime, exported[static_cast<std::size_t>(i)].fadeTime) << i;
    EXPECT_EQ(Step(i).levels[0], exported[static_cast<std::size_t>(i)].levels[0]) << i;
  }
}

// A workbook whose read goes on until it is cancelled, half done meanwhile.
class EndlessWorkbook : public Workbook {
 public:
  Result<SheetTexts> FirstSheet(const SheetLimits& /*limits*/, ReadProgress& progress) override {
    progress.Report(ReadProgress::kWhole / 2);
    while (!progress.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Error{kWorkbookReadCancelled};
  }
};

TEST_F(SpreadsheetToolsTest, ALongReadShowsItsProgressAndItsCancelLeavesTheProgramAlone) {
  AddScenes(3);
  SpreadsheetTools& tools = window->spreadsheetTools();
  const WorkbookOpener realOpener = tools.importer().workbookOpener();
  tools.importer().SetWorkbookOpener([](const std::filesystem::path&) -> Result<std::unique_ptr<Workbook>> {
    return std::unique_ptr<Workbook>(new EndlessWorkbook);
  });
  port.QueueOpenFile(folder.path() / "endless.xlsx");
  MenuItem(QStringLiteral("导入Excel场景文件..."))->trigger();
  ASSERT_TRUE(tools.importRunning());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return tools.progressDialog() != nullptr && tools.progressDialog()->isVisible(); }, 10000));
  QProgressDialog* dialog = tools.progressDialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导入Excel场景文件"));
  EXPECT_EQ(dialog->labelText(), QStringLiteral("正在读取Excel文件……"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->value() == ReadProgress::kWhole / 2; }, 5000));
  // No second import starts while one reads.
  MenuItem(QStringLiteral("导入Excel场景文件..."))->trigger();
  EXPECT_EQ(port.FileRequests().size(), 1u);

  QPushButton* cancel = nullptr;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("取消")) cancel = button;
  }
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tools.importRunning(); }, 10000));
  EXPECT_EQ(tools.progressDialog(), nullptr);
  EXPECT_EQ(console().editor().sceneCount(), 3);
  EXPECT_TRUE(port.Messages().empty());

  // The next import reads again, to its end.
  tools.importer().SetWorkbookOpener(realOpener);
  const std::filesystem::path path = folder.path() / "scenes.xlsx";
  testing::WriteXlsx(path, {{std::string("场号"), std::string("h")}, {1.0, 2.0}});
  port.QueueOpenFile(path);
  MenuItem(QStringLiteral("导入Excel场景文件..."))->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tools.importRunning(); }, 30000));
  EXPECT_EQ(console().editor().sceneCount(), 1);
  EXPECT_EQ(Step(0).holdTime, 200);
  EXPECT_TRUE(port.Messages().empty());
}

}  // namespace
}  // namespace tavir
