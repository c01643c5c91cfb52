// The timer schedule dialog ("定时配置") through its real widgets: clicks on its buttons, rows and
// spin arrows, keys in its editors, opened from "配置定时文件" on the console window.

#include "console/ui/timers/timer_dialog.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <filesystem>

#include "common/file_io.h"
#include "console/core/timers/timer_list_file.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

// Opens the timer dialog from the console window's menu. Its helpers drive rows, fields and the
// time picker with mouse and key events rather than setters, so the dialog's own signal handling
// runs.
class TimerDialogTest : public testing::MainWindowFixture {
 protected:
  // Returns the dialog, or null after recording a failure, so callers ASSERT on the result.
  // trigger() has to come back with the dialog still open, which holds only because the dialog is
  // shown modeless; a dialog run with exec() would block here until it closed.
  CconfigTimer* Open() {
    QAction* item = MenuItem(QStringLiteral("配置定时文件"));
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    auto* dialog = window->findChild<CconfigTimer*>();
    EXPECT_NE(dialog, nullptr);
    if (dialog != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    return dialog;
  }
  // The dialog's files live in the Timer folder inside the fixture's temporary folder, for example
  // Timer/Week-01.wek for the Monday list.
  std::filesystem::path TimerPath(const std::string& name) const { return folder.path() / "Timer" / name; }

  // An ASSERT inside a helper ends only the helper, so a null button records a failure and the
  // test goes on.
  static void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Clicks the centre of the row's column-1 cell on the viewport, where the table takes mouse
  // input, so selection and the dialog's row handling happen as they would for an operator.
  static void ClickRow(QTableWidget* table, int row) {
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Selecting all and pressing Delete empties the field first, so the new text replaces the old
  // text instead of adding to it.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // One key event per character, carrying the character (Chinese ones have no key code).
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // Moves the picker to hour:minute with the arrow keys on its hour and minute sections.
  static void StepTime(QTimeEdit* edit, int hour, int minute) {
    edit->setFocus();
    // Step counts are differences from the picker's current time. From 00:00 to 20:30 that is 20
    // Up presses on the hour and 30 on the minute; from 20:30 to 08:30 it is 12 Down presses on
    // the hour and none on the minute.
    const QTime now = edit->time();
    const std::pair<QDateTimeEdit::Section, int> moves[] = {
        {QDateTimeEdit::HourSection, hour - now.hour()},
        {QDateTimeEdit::MinuteSection, minute - now.minute()}};
    for (const auto& [section, steps] : moves) {
      edit->setCurrentSection(section);
      // Each press moves only the section chosen just before it, by one unit.
      for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(edit, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
  }
  // Looks the column up by header text, hidden columns included, so tests can name columns by
  // their titles. An empty item gives an empty string, and an unknown title records a failure.
  static QString Cell(QTableWidget* table, int row, const QString& column) {
    for (int c = 0; c < table->columnCount(); ++c) {
      if (table->horizontalHeaderItem(c)->text() == column) {
        QTableWidgetItem* item = table->item(row, c);
        return item ? item->text() : QString();
      }
    }
    ADD_FAILURE() << "no column " << column.toStdString();
    return {};
  }
  // Gives the titles of the visible columns only, in order, which is how the tests tell the
  // weekday layout from the month layout.
  static QStringList Headers(QTableWidget* table) {
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c) {
      if (!table->isColumnHidden(c)) titles << table->horizontalHeaderItem(c)->text();
    }
    return titles;
  }
};

TEST_F(TimerDialogTest, OpensOnWeekdayListOneWithTheTimerFolderMadeAndIsOnlyHiddenWhenClosed) {
  CconfigTimer* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("定时配置"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Timer"));
  EXPECT_TRUE(dialog->weekdayMode()->isChecked());
  EXPECT_EQ(Headers(dialog->table()),
            (QStringList{"序号", "时间", "控制", "程序名或号", "文件类型", "备注"}));
  EXPECT_FALSE(dialog->table()->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(dialog->listButton(0)->text(), QStringLiteral("星期一"));
  EXPECT_EQ(dialog->listButton(6)->text(), QStringLiteral("星期天"));
  // In weekday mode buttons 0 to 6 are the days, index 7 is hidden and index 12 is the temporary
  // list; month mode relabels buttons 0 to 11.
  EXPECT_FALSE(dialog->listButton(7)->isVisible());
  EXPECT_EQ(dialog->listButton(12)->text(), QStringLiteral("临时"));
  EXPECT_TRUE(dialog->listButton(0)->isChecked());
  // The day box takes input only in month mode.
  EXPECT_FALSE(dialog->dayBox()->isEnabled());
  EXPECT_EQ(dialog->timeEdit()->time(), QTime(0, 0, 0));
  EXPECT_EQ(dialog->commandBox()->currentText(), QStringLiteral("1-播放"));
  // There are eleven commands. The first is preselected, and the last, reached with End below, is
  // "255-重启".
  EXPECT_EQ(dialog->commandBox()->count(), 11);
  EXPECT_EQ(dialog->programEdit()->text(), QStringLiteral("001"));
  EXPECT_EQ(dialog->fileTypeBox()->currentText(), QStringLiteral("*.SHW"));

  // Closing only hides the dialog: a second Open() finds the same object.
  dialog->close();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Open(), dialog);
}

TEST_F(TimerDialogTest, AddsEditsSortsAndSavesAWeekdayList) {
  CconfigTimer* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  QTableWidget* table = dialog->table();

  // The picker stands at 00:00 on opening, so this is 20 Up presses on the hour and 30 on the
  // minute.
  StepTime(dialog->timeEdit(), 20, 30);
  ASSERT_EQ(dialog->timeEdit()->time(), QTime(20, 30, 0));
  Type(dialog->remarkEdit(), QStringLiteral("晚场"));
  Click(dialog->Button(QStringLiteral("增加")));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, "时间"), QStringLiteral("20:30:00"));
  EXPECT_EQ(Cell(table, 0, "备注"), QStringLiteral("晚场"));
  // After 增加 the remark field is emptied and the new row is selected.
  EXPECT_EQ(dialog->remarkEdit()->text(), QString());
  EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);

  // The new row is selected: the picker's next change goes into it, so leave it first.
  table->clearSelection();
  StepTime(dialog->timeEdit(), 8, 30);
  QTest::keyClick(dialog->commandBox(), Qt::Key_End);  // "255-重启"
  // "1200" ends as "000" rather than the typed value. The two up arrows then step it to 002, the
  // program number saved below.
  Type(dialog->programEdit(), QStringLiteral("1200"));
  EXPECT_EQ(dialog->programEdit()->text(), QStringLiteral("000"));
  Click(dialog->programUp());
  Click(dialog->programUp());
  EXPECT_EQ(dialog->programEdit()->text(), QStringLiteral("002"));
  QTest::keyClick(dialog->fileTypeBox(), Qt::Key_Home);  // "*.DRD"
  Click(dialog->Button(QStringLiteral("增加")));
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(Cell(table, 1, "控制"), QStringLiteral("255-重启"));
  EXPECT_EQ(Cell(table, 1, "程序名或号"), QStringLiteral("002"));
  EXPECT_EQ(Cell(table, 1, "文件类型"), QStringLiteral("*.DRD"));

  // 排序 orders the rows by time and renumbers 序号, so the 08:30 row moves ahead of the 20:30 row.
  Click(dialog->Button(QStringLiteral("排序")));
  EXPECT_EQ(Cell(table, 0, "时间"), QStringLiteral("08:30:00"));
  EXPECT_EQ(Cell(table, 0, "序号"), QStringLiteral("1"));
  EXPECT_EQ(Cell(table, 1, "序号"), QStringLiteral("2"));
  // Column 0 holds a seven-digit key. For this weekday row it is 8×3600 + 30×60 = 30600 seconds,
  // zero-padded to 0030600.
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0030600"));

  // A click on the evening row fills the editors; a new remark goes into it when the edit is left.
  ClickRow(table, 1);
  EXPECT_EQ(dialog->timeEdit()->time(), QTime(20, 30, 0));
  EXPECT_EQ(dialog->remarkEdit()->text(), QStringLiteral("晚场"));
  EXPECT_EQ(dialog->commandBox()->currentText(), QStringLiteral("1-播放"));
  Type(dialog->remarkEdit(), QStringLiteral("夜场"));
  // Typing alone leaves the row as it was; the remark is written when Tab takes focus out of the
  // edit.
  EXPECT_EQ(Cell(table, 1, "备注"), QStringLiteral("晚场"));
  QTest::keyClick(dialog->remarkEdit(), Qt::Key_Tab);
  EXPECT_EQ(Cell(table, 1, "备注"), QStringLiteral("夜场"));
  // A combo box change goes into the selected row at once, with no focus change.
  QTest::keyClick(dialog->commandBox(), Qt::Key_Down);
  EXPECT_EQ(Cell(table, 1, "控制"), QStringLiteral("2-暂停"));

  // List 1 saves to Week-01.wek and tells the operator the full path. After sorting, entry 0 is
  // the 08:30 row.
  Click(dialog->Button(QStringLiteral("保存定时列表")));
  const std::string path = TimerPath("Week-01.wek").string();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"保存 星期定时列表文件:" + path + " 成功！"});
  auto bytes = ReadFileBytes(TimerPath("Week-01.wek"), kMaxTimerFileBytes);
  ASSERT_TRUE(bytes.ok());
  Result<TimerList> saved = DecodeTimerList(bytes.value());
  ASSERT_TRUE(saved.ok());
  ASSERT_EQ(saved.value().entries.size(), 2u);
  EXPECT_EQ(saved.value().entries[0].command, 255);
  EXPECT_EQ(saved.value().entries[0].program, 2);
  EXPECT_FALSE(saved.value().entries[0].sceneProgram);
  EXPECT_EQ(saved.value().entries[1].remark, "夜场");
  EXPECT_EQ(saved.value().entries[1].command, 2);

  // Delete the selected row, then clear the list after the question.
  ClickRow(table, 0);
  // Row 0 is the 08:30 row, so only the evening row remains.
  Click(dialog->Button(QStringLiteral("删除")));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, "备注"), QStringLiteral("夜场"));
  // The answer is queued before the click because the question is asked inside the click; true
  // means yes, so every row goes.
  port.QueueAsk(true);
  Click(dialog->Button(QStringLiteral("删除全部定时")));
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(port.Questions().back(), "确定删除当前列表的 所有 定时任务吗？");
}

TEST_F(TimerDialogTest, MonthModeListsAndTheQuestionWhenLeavingAChangedList) {
  // The February file is written before Open, so list 2 has content to load when its button is
  // clicked.
  std::filesystem::create_directories(folder.path() / "Timer");
  TimerEntry fifth;
  fifth.day = 5;
  fifth.hour = 6;
  fifth.remark = "五号";
  ASSERT_TRUE(WriteFileAtomically(TimerPath("Month-02.mon"),
                                  EncodeTimerList(TimerList{TimerListKind::kMonthDate, {fifth}}))
                  .ok());
  CconfigTimer* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  QTableWidget* table = dialog->table();
  // The month radio relabels the list buttons as months, shows button 11, adds the 日期(日) column
  // and enables the day box.
  Click(dialog->monthMode());
  EXPECT_EQ(Headers(table),
            (QStringList{"序号", "日期(日)", "时间", "控制", "程序名或号", "文件类型", "备注"}));
  EXPECT_EQ(dialog->listButton(0)->text(), QStringLiteral("1月份"));
  EXPECT_EQ(dialog->listButton(11)->text(), QStringLiteral("12月份"));
  EXPECT_TRUE(dialog->listButton(11)->isVisible());
  EXPECT_TRUE(dialog->listButton(0)->isChecked());
  EXPECT_TRUE(dialog->dayBox()->isEnabled());

  // Down on the day box moves from day 1 to day 2.
  QTest::keyClick(dialog->dayBox(), Qt::Key_Down);  // day 2
  StepTime(dialog->timeEdit(), 8, 30);
  Click(dialog->Button(QStringLiteral("增加")));
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, "日期(日)"), QStringLiteral("2"));
  // Day 2 adds 2×86400 = 172800 to the 30600 seconds of 08:30, giving 203400, which is zero-padded
  // to 0203400.
  EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("0203400"));

  // Leaving the changed January list asks whether to save it. False declines, so no Month-01.mon
  // is written and February's file is loaded.
  port.QueueAsk(false);
  Click(dialog->listButton(1));
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"定时列表已被更改！要保存吗？"});
  EXPECT_TRUE(dialog->listButton(1)->isChecked());
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, "备注"), QStringLiteral("五号"));
  EXPECT_EQ(Cell(table, 0, "日期(日)"), QStringLiteral("5"));
  EXPECT_FALSE(std::filesystem::exists(TimerPath("Month-01.mon")));

  // Button 12 is the temporary list: the table is empty and the list number is 0.
  Click(dialog->listButton(12));
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_EQ(dialog->editor().listNumber(), 0);
}

TEST_F(TimerDialogTest, ImportingAWeekdayFileInMonthModeShowsWeekdayColumnsAndADamagedOneChangesNothing) {
  std::filesystem::create_directories(folder.path() / "Timer");
  TimerEntry entry;
  entry.hour = 7;
  entry.command = 37;
  ASSERT_TRUE(
      WriteFileAtomically(TimerPath("mine.wek"), EncodeTimerList(TimerList{TimerListKind::kWeekday, {entry}}))
          .ok());
  // A two-entry list cut to 30 bytes, so it cannot decode.
  std::vector<std::uint8_t> cut = EncodeTimerList(TimerList{TimerListKind::kWeekday, {entry, entry}});
  cut.resize(30);
  ASSERT_TRUE(WriteFileAtomically(TimerPath("cut.wek"), cut).ok());
  CconfigTimer* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  QTableWidget* table = dialog->table();
  Click(dialog->monthMode());

  // The queued path is what the open-file prompt returns for the next import.
  port.QueueOpenFile(TimerPath("mine.wek"));
  Click(dialog->Button(QStringLiteral("导入定时文件")));
  // The imported file decides the columns, so a weekday list shows no date column even in month
  // mode.
  EXPECT_EQ(Headers(table), (QStringList{"序号", "时间", "控制", "程序名或号", "文件类型", "备注"}));
  EXPECT_TRUE(dialog->monthMode()->isChecked());  // the mode buttons stay as they are
  ASSERT_EQ(table->rowCount(), 1);
  // Command 37 is shown as the bare number.
  EXPECT_EQ(Cell(table, 0, "控制"), QStringLiteral("37"));

  port.QueueOpenFile(TimerPath("cut.wek"));
  Click(dialog->Button(QStringLiteral("导入定时文件")));
  // A failed import reports a format error and keeps the rows already shown.
  EXPECT_EQ(port.LastMessage().text, "\n文件格式错误！\n");
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, "时间"), QStringLiteral("07:00:00"));
}

}  // namespace
}  // namespace tavir
