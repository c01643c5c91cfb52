#include "console/core/timers/timer_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/file_io.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::ScriptedOperator;
using testing::TempDir;

class TimerEditorTest : public ::testing::Test {
 protected:
  TempDir folder;
  ScriptedOperator port;
  TimerEditor editor{port, folder.path()};

  std::filesystem::path TimerPath(const std::string& name) const { return folder.path() / "Timer" / name; }
  void AddAt(int hour, int minute, int second, int day = 1) {
    editor.Select(std::nullopt);
    editor.SetDay(day);
    editor.SetTime(hour, minute, second);
    editor.Add();
  }
  void WriteList(const std::string& name, const TimerList& list) {
    ASSERT_TRUE(WriteFileAtomically(TimerPath(name), EncodeTimerList(list)).ok());
  }
  TimerList ReadList(const std::string& name) {
    auto bytes = ReadFileBytes(TimerPath(name), kMaxTimerFileBytes);
    EXPECT_TRUE(bytes.ok()) << name;
    if (!bytes.ok()) return {};
    Result<TimerList> list = DecodeTimerList(bytes.value());
    EXPECT_TRUE(list.ok()) << name;
    return list.ok() ? list.value() : TimerList{};
  }
  static TimerEntry At(int hour, std::string remark = {}) {
    TimerEntry entry;
    entry.hour = static_cast<std::uint8_t>(hour);
    entry.remark = std::move(remark);
    return entry;
  }
};

TEST_F(TimerEditorTest, StartMakesTheTimerFolderAndShowsWeekdayListOne) {
  editor.Start();
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Timer"));
  EXPECT_EQ(editor.mode(), TimerListKind::kWeekday);
  EXPECT_EQ(editor.listNumber(), 1);
  EXPECT_TRUE(editor.entries().empty());
  const TimerEditorFields& fields = editor.fields();
  EXPECT_EQ(fields.day, 1);
  EXPECT_EQ(fields.hour, 0);
  EXPECT_EQ(fields.command, 1);
  EXPECT_EQ(fields.programText, "001");
  EXPECT_TRUE(fields.sceneProgram);
  EXPECT_EQ(editor.StandardFile(TimerListKind::kMonthDate, 0), TimerPath("Month-00.mon"));
  EXPECT_EQ(editor.StandardFile(TimerListKind::kWeekday, 7), TimerPath("Week-07.wek"));
}

TEST_F(TimerEditorTest, StartLoadsWeekOneWhenItExists) {
  std::filesystem::create_directories(folder.path() / "Timer");
  WriteList("Week-01.wek", TimerList{TimerListKind::kWeekday, {At(6, "早")}});
  editor.Start();
  ASSERT_EQ(editor.entries().size(), 1u);
  EXPECT_EQ(editor.entries()[0].remark, "早");
  EXPECT_FALSE(editor.modified());
}

TEST_F(TimerEditorTest, AddTakesTheEditorsClearsTheRemarkAndSelectsTheNewEntry) {
  editor.Start();
  editor.SetTime(8, 30, 0);
  editor.SetCommand(255);
  editor.SetProgramText("42");
  editor.SetSceneProgram(false);
  editor.SetRemark("开灯");
  editor.Add();
  ASSERT_EQ(editor.entries().size(), 1u);
  const TimerEntry& entry = editor.entries()[0];
  EXPECT_EQ(entry.number, 1);
  EXPECT_EQ(entry.day, 0);  // weekday lists have no day
  EXPECT_EQ(entry.hour, 8);
  EXPECT_EQ(entry.minute, 30);
  EXPECT_EQ(entry.command, 255);
  EXPECT_EQ(entry.program, 42);
  EXPECT_FALSE(entry.sceneProgram);
  EXPECT_EQ(entry.remark, "开灯");
  EXPECT_EQ(editor.fields().remark, "");
  EXPECT_EQ(editor.selected(), 0u);
  EXPECT_TRUE(editor.modified());
}

TEST_F(TimerEditorTest, TwoHundredFiftyFiveEntriesFitTheNextIsRefused) {
  editor.Start();
  for (int i = 0; i < 255; ++i) editor.Add();
  EXPECT_TRUE(port.Messages().empty());
  editor.Add();
  EXPECT_EQ(editor.entries().size(), 255u);
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"最多只能编辑255个定时！"});
}

TEST_F(TimerEditorTest, ProgramEditAndSpin) {
  editor.Start();
  struct Case {
    const char* typed;
    const char* shown;
    int value;
  };
  for (const Case& c : {Case{"1200", "000", 0}, Case{"999", "999", 999}, Case{"7", "7", 7},
                        Case{"99999999999999", "000", 0}, Case{"", "", 0}}) {
    editor.SetProgramText(c.typed);
    EXPECT_EQ(editor.fields().programText, c.shown) << c.typed;
    EXPECT_EQ(editor.fields().program, c.value) << c.typed;
  }
  editor.SetProgramText("998");
  editor.StepProgram(+1);
  EXPECT_EQ(editor.fields().programText, "999");
  editor.StepProgram(+1);
  EXPECT_EQ(editor.fields().programText, "999");
  editor.SetProgramText("1");
  editor.StepProgram(-1);
  EXPECT_EQ(editor.fields().programText, "000");
  editor.StepProgram(-1);
  EXPECT_EQ(editor.fields().programText, "000");
  EXPECT_EQ(editor.fields().program, 0);
}

TEST_F(TimerEditorTest, SelectingARowFillsTheEditorsAndEditsGoIntoIt) {
  editor.Start();
  editor.SwitchMode(TimerListKind::kMonthDate);
  AddAt(8, 30, 0, 2);
  // The new entry is selected: the command chosen now goes into it.
  editor.SetCommand(9);
  EXPECT_EQ(editor.entries()[0].command, 9);
  editor.SetCommand(1);
  editor.Select(std::nullopt);
  editor.SetRemark("第二");
  editor.SetCommand(9);
  AddAt(9, 0, 0, 5);
  editor.Select(0);
  EXPECT_EQ(editor.fields().day, 2);
  EXPECT_EQ(editor.fields().hour, 8);
  EXPECT_EQ(editor.fields().command, 1);
  editor.Select(1);
  EXPECT_EQ(editor.fields().day, 5);
  EXPECT_EQ(editor.fields().command, 9);
  EXPECT_EQ(editor.fields().remark, "第二");
  EXPECT_EQ(editor.fields().programText, "001");

  editor.SetDay(3);
  editor.SetTime(10, 11, 12);
  editor.SetCommand(4);
  editor.SetSceneProgram(false);
  editor.SetProgramText("1200");
  editor.SetRemark("改");
  EXPECT_EQ(editor.entries()[1].remark, "第二");  // the remark waits for the edit to lose focus
  editor.CommitRemark();
  const TimerEntry& edited = editor.entries()[1];
  EXPECT_EQ(edited.day, 3);
  EXPECT_EQ(edited.hour, 10);
  EXPECT_EQ(edited.second, 12);
  EXPECT_EQ(edited.command, 4);
  EXPECT_FALSE(edited.sceneProgram);
  EXPECT_EQ(edited.program, 0);
  EXPECT_EQ(edited.remark, "改");
  EXPECT_EQ(TimerKeyText(editor.mode(), edited), "0295872");
  // With nothing selected the editors change alone.
  editor.Select(std::nullopt);
  editor.SetCommand(2);
  EXPECT_EQ(editor.entries()[1].command, 4);
}

TEST_F(TimerEditorTest, SortOrdersByKeyRenumbersAndKeepsTheSelection) {
  editor.Start();
  editor.SwitchMode(TimerListKind::kMonthDate);
  AddAt(0, 0, 0, 2);
  AddAt(23, 59, 59, 1);
  AddAt(12, 0, 0, 1);
  editor.Select(0);
  editor.Sort();
  ASSERT_EQ(editor.entries().size(), 3u);
  EXPECT_EQ(editor.entries()[0].hour, 12);
  EXPECT_EQ(editor.entries()[1].hour, 23);
  EXPECT_EQ(editor.entries()[2].day, 2);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(editor.entries()[i].number, i + 1);
  EXPECT_EQ(editor.selected(), 2u);
  EXPECT_TRUE(editor.modified());
}

TEST_F(TimerEditorTest, DeleteRemovesTheSelectedEntrySortsAndIsAChange) {
  std::filesystem::create_directories(folder.path() / "Timer");
  WriteList("Week-01.wek", TimerList{TimerListKind::kWeekday, {At(9), At(3), At(5)}});
  editor.Start();
  editor.Delete();  // nothing selected
  EXPECT_EQ(editor.entries().size(), 3u);
  EXPECT_FALSE(editor.modified());
  editor.Select(0);
  editor.Delete();
  ASSERT_EQ(editor.entries().size(), 2u);
  EXPECT_EQ(editor.entries()[0].hour, 3);
  EXPECT_EQ(editor.entries()[1].hour, 5);
  EXPECT_EQ(editor.entries()[1].number, 2);
  EXPECT_FALSE(editor.selected().has_value());
  // Switching away offers the deletion for saving.
  port.QueueAsk(true);
  port.QueueAsk(true);
  editor.SwitchList(2);
  EXPECT_EQ(port.Questions(),
            (std::vector<std::string>{"定时列表已被更改！要保存吗？", "文件已存在！要覆盖吗"}));
  EXPECT_EQ(ReadList("Week-01.wek").entries.size(), 2u);
}

TEST_F(TimerEditorTest, ClearAsksFirstAndLeavesTheListUnmodified) {
  editor.Start();
  editor.Clear();  // an empty list asks nothing
  EXPECT_TRUE(port.Questions().empty());
  AddAt(1, 0, 0);
  AddAt(2, 0, 0);
  port.QueueAsk(false);
  editor.Clear();
  EXPECT_EQ(editor.entries().size(), 2u);
  port.QueueAsk(true);
  editor.Clear();
  EXPECT_TRUE(editor.entries().empty());
  EXPECT_EQ(port.Questions(), (std::vector<std::string>(2, "确定删除当前列表的 所有 定时任务吗？")));
}

TEST_F(TimerEditorTest, SaveWritesTheStandardFileAsksBeforeOverwritingAndSaysSo) {
  editor.Start();
  editor.SwitchMode(TimerListKind::kMonthDate);
  editor.SwitchList(3);
  AddAt(9, 0, 0, 2);
  AddAt(8, 0, 0, 2);
  editor.Save();
  const std::string path = TimerPath("Month-03.mon").string();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"保存 月定时列表文件:" + path + " 成功！"});
  EXPECT_FALSE(editor.modified());
  const TimerList saved = ReadList("Month-03.mon");
  EXPECT_EQ(saved.kind, TimerListKind::kMonthDate);
  ASSERT_EQ(saved.entries.size(), 2u);
  EXPECT_EQ(saved.entries[0].hour, 8);  // sorted before writing
  EXPECT_EQ(saved.entries, editor.entries());

  port.Clear();
  AddAt(10, 0, 0, 2);
  port.QueueAsk(false);
  editor.Save();
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"文件已存在！要覆盖吗"});
  EXPECT_TRUE(port.Messages().empty());
  EXPECT_EQ(ReadList("Month-03.mon").entries.size(), 2u);
  port.QueueAsk(true);
  editor.Save();
  EXPECT_EQ(ReadList("Month-03.mon").entries.size(), 3u);
}

TEST_F(TimerEditorTest, AnEmptyListIsNotSavedAndNothingIsSaid) {
  editor.Start();
  editor.Save();
  EXPECT_FALSE(std::filesystem::exists(TimerPath("Week-01.wek")));
  EXPECT_TRUE(port.Events().empty());
}

TEST_F(TimerEditorTest, AFailedSaveIsReportedAndTheListStaysWithItsChanges) {
  editor.Start();
  AddAt(7, 0, 0);
  // A folder where the file should go makes the write fail.
  std::filesystem::create_directories(TimerPath("Week-01.wek") / "blocker");
  port.QueueAsk(true);  // save?
  port.QueueAsk(true);  // overwrite?
  editor.SwitchList(2);
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.Messages()[0].rfind("保存定时列表文件失败：", 0), 0u) << port.Messages()[0];
  EXPECT_EQ(editor.listNumber(), 1);
  EXPECT_EQ(editor.entries().size(), 1u);
  EXPECT_TRUE(editor.modified());
}

TEST_F(TimerEditorTest, SwitchingListsOffersTheChangedListAndLoadsTheNextOne) {
  std::filesystem::create_directories(folder.path() / "Timer");
  WriteList("Week-00.wek", TimerList{TimerListKind::kWeekday, {At(4), At(5)}});
  editor.Start();
  AddAt(20, 0, 0);
  AddAt(19, 0, 0);
  port.QueueAsk(false);
  editor.SwitchList(0);
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"定时列表已被更改！要保存吗？"});
  EXPECT_FALSE(std::filesystem::exists(TimerPath("Week-01.wek")));
  EXPECT_EQ(editor.listNumber(), 0);
  EXPECT_EQ(editor.entries().size(), 2u);
  EXPECT_EQ(editor.entries()[0].hour, 4);
  EXPECT_FALSE(editor.modified());

  port.Clear();
  editor.SwitchList(6);  // unmodified: no question, no file: an empty list
  EXPECT_TRUE(port.Events().empty());
  EXPECT_TRUE(editor.entries().empty());
  AddAt(1, 0, 0);
  port.QueueAsk(true);
  editor.SwitchList(7);
  EXPECT_EQ(ReadList("Week-06.wek").entries.size(), 1u);
  EXPECT_EQ(port.Messages(), std::vector<std::string>{
                                 "保存 星期定时列表文件:" + TimerPath("Week-06.wek").string() + " 成功！"});
  editor.SwitchList(8);  // weekday mode has no list 8
  EXPECT_EQ(editor.listNumber(), 7);
}

TEST_F(TimerEditorTest, SwitchingModeGoesToListOneOfTheOtherKind) {
  std::filesystem::create_directories(folder.path() / "Timer");
  TimerEntry onTheFifth = At(13);
  onTheFifth.day = 5;
  WriteList("Month-01.mon", TimerList{TimerListKind::kMonthDate, {onTheFifth}});
  editor.Start();
  editor.SwitchList(4);
  editor.SwitchMode(TimerListKind::kMonthDate);
  EXPECT_EQ(editor.mode(), TimerListKind::kMonthDate);
  EXPECT_EQ(editor.listNumber(), 1);
  ASSERT_EQ(editor.entries().size(), 1u);
  EXPECT_EQ(editor.entries()[0].day, 5);
  AddAt(2, 0, 0, 9);
  port.QueueAsk(false);
  editor.SwitchMode(TimerListKind::kWeekday);
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"定时列表已被更改！要保存吗？"});
  EXPECT_EQ(editor.mode(), TimerListKind::kWeekday);
  EXPECT_TRUE(editor.entries().empty());
}

TEST_F(TimerEditorTest, ADamagedFileChangesNothingOnImportAndShowsAnEmptyListWhenSwitching) {
  std::filesystem::create_directories(folder.path() / "Timer");
  std::vector<std::uint8_t> cut = EncodeTimerList(TimerList{TimerListKind::kWeekday, {At(1, "x")}});
  cut.pop_back();
  ASSERT_TRUE(WriteFileAtomically(TimerPath("cut.wek"), cut).ok());
  ASSERT_TRUE(WriteFileAtomically(TimerPath("Week-02.wek"), cut).ok());
  editor.Start();
  AddAt(5, 0, 0);
  port.QueueOpenFile(TimerPath("cut.wek"));
  editor.Import();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"\n文件格式错误！\n"});
  ASSERT_EQ(editor.entries().size(), 1u);
  EXPECT_EQ(editor.entries()[0].hour, 5);
  EXPECT_TRUE(editor.modified());

  port.Clear();
  port.QueueAsk(false);
  editor.SwitchList(2);
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"\n文件格式错误！\n"});
  EXPECT_EQ(editor.listNumber(), 2);
  EXPECT_TRUE(editor.entries().empty());
}

TEST_F(TimerEditorTest, ImportTakesTheFilesKindAndKeepsUnknownCommands) {
  std::filesystem::create_directories(folder.path() / "Timer");
  TimerEntry unknown = At(3, "未知");
  unknown.command = 37;
  TimerEntry zero = At(4);
  zero.command = 0;
  WriteList("mine.wek", TimerList{TimerListKind::kWeekday, {unknown, zero}});
  editor.Start();
  editor.SwitchMode(TimerListKind::kMonthDate);
  port.QueueOpenFile(TimerPath("mine.wek"));
  editor.Import();
  const FileDialogRequest request = port.FileRequests().back();
  EXPECT_EQ(request.title, "打开定时列表文件");
  EXPECT_EQ(request.filter, "日期定时文件(*.mon)|*.mon||");
  EXPECT_EQ(request.startFolder, folder.path() / "Timer");
  EXPECT_EQ(editor.mode(), TimerListKind::kWeekday);
  ASSERT_EQ(editor.entries().size(), 2u);
  EXPECT_EQ(editor.entries()[0].command, 37);
  EXPECT_EQ(editor.entries()[1].command, 1);  // code 0 reads as "1-播放"
  // Selecting the unknown code leaves the command box alone; the entry keeps 37 when saved.
  editor.SetCommand(3);
  editor.Select(0);
  EXPECT_EQ(editor.fields().command, 3);
  editor.SetRemark("新");
  editor.CommitRemark();
  port.QueueSaveFile(folder.path() / "copy");
  editor.SaveAs();
  auto bytes = ReadFileBytes(folder.path() / "copy.wek", kMaxTimerFileBytes);
  ASSERT_TRUE(bytes.ok());
  Result<TimerList> copy = DecodeTimerList(bytes.value());
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(copy.value().entries[0].command, 37);
  EXPECT_EQ(copy.value().entries[0].remark, "新");
}

// The imported list keeps the list it was imported into when that list exists for the file's kind;
// otherwise it goes to the temporary list, which both kinds have.
TEST_F(TimerEditorTest, ImportingTheOtherKindKeepsOnlyAListNumberThatKindHas) {
  std::filesystem::create_directories(folder.path() / "Timer");
  WriteList("days.wek", TimerList{TimerListKind::kWeekday, {At(8)}});
  WriteList("dates.mon", TimerList{TimerListKind::kMonthDate, {At(9)}});
  struct Case {
    TimerListKind mode;
    int list;
    const char* file;
    int expectedList;
    const char* savedAs;
  };
  const Case cases[] = {
      {TimerListKind::kMonthDate, 9, "days.wek", kTemporaryTimerList, "Week-00.wek"},
      {TimerListKind::kMonthDate, 3, "days.wek", 3, "Week-03.wek"},
      {TimerListKind::kWeekday, 7, "dates.mon", 7, "Month-07.mon"},
      {TimerListKind::kWeekday, kTemporaryTimerList, "dates.mon", kTemporaryTimerList, "Month-00.mon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " into list " + std::to_string(c.list));
    editor.Start();
    editor.SwitchMode(c.mode);
    editor.SwitchList(c.list);
    port.QueueOpenFile(TimerPath(c.file));
    editor.Import();
    EXPECT_EQ(editor.listNumber(), c.expectedList);
    AddAt(10, 0, 0);
    editor.Save();
    EXPECT_TRUE(std::filesystem::exists(TimerPath(c.savedAs)));
    std::filesystem::remove(TimerPath(c.savedAs));
  }
  EXPECT_FALSE(std::filesystem::exists(TimerPath("Week-09.wek")));
}

TEST_F(TimerEditorTest, SaveAsAppendsTheExtensionUnlessItIsExactlyTheModes) {
  editor.Start();
  editor.SwitchMode(TimerListKind::kMonthDate);
  port.QueueSaveFile(folder.path() / "nothing.mon");
  editor.SaveAs();
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"空表，不能保存！"});
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "nothing.mon"));
  const FileDialogRequest request = port.FileRequests().back();
  EXPECT_EQ(request.title, "保存定时列表文件");
  EXPECT_EQ(request.filter, "日期定时文件(*.mon)|*.mon||");

  AddAt(1, 0, 0, 1);
  struct Case {
    const char* chosen;
    const char* written;
  };
  for (const Case& c :
       {Case{"a.mon", "a.mon"}, Case{"b", "b.mon"}, Case{"c.MON", "c.MON.mon"}, Case{"d.wek", "d.wek.mon"}}) {
    port.QueueSaveFile(folder.path() / c.chosen);
    editor.SaveAs();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / c.written)) << c.chosen;
  }
  EXPECT_EQ(port.Messages().size(), 1u);  // no success message
  port.QueueSaveFile(std::nullopt);
  editor.SaveAs();
}

}  // namespace
}  // namespace tavir
