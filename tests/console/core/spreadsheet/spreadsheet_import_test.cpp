// The scene import: the sheet's examples, the second-universe sheet, what is left out beyond the
// program's capacity, the refusals, and workbooks read from files end to end.

#include "console/core/spreadsheet/spreadsheet_import.h"

#include <gtest/gtest.h>

#include "console/core/show/step_times.h"
#include "console/core/spreadsheet/workbook_errors.h"
#include "tests/console/core/spreadsheet/workbook_files.h"
#include "tests/console/core/support/program_bytes.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::Cell;
using testing::CellRows;

class RecordingImportListener : public SpreadsheetImportListener {
 public:
  void WorkbookChosen(const std::filesystem::path& path) override { titles.push_back(path); }
  void SheetImported() override { ++imports; }
  std::vector<std::filesystem::path> titles;
  int imports = 0;
};

class RecordingGridListener : public GridListener {
 public:
  void GridUniverseChanged(int universe) override { universes.push_back(universe); }
  std::vector<int> universes;
};

// A sheet of texts, row by row, as a reader would hand it over.
SheetTexts Sheet(const std::vector<std::vector<std::string>>& rows, int usedRows = 0, int usedColumns = 0) {
  SheetTexts sheet(SheetLimits{3001, 516});
  int columns = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    columns = std::max(columns, static_cast<int>(rows[r].size()));
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      sheet.Put(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
    }
  }
  sheet.SetUsedRange(usedRows > 0 ? usedRows : static_cast<int>(rows.size()),
                     usedColumns > 0 ? usedColumns : columns);
  return sheet;
}

class SpreadsheetImportTest : public ::testing::Test {
 protected:
  SpreadsheetImportTest() {
    editor.SetListener(&gridListener);
    importer.SetListener(&importListener);
  }

  // A program of `count` scenes whose every level in both universes is `level`, hold 1 s, fade 2 s.
  void LoadProgram(int count, std::uint8_t level) {
    std::vector<SceneStep> steps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
      steps[i].holdTime = 100;
      steps[i].fadeTime = 200;
      steps[i].levels[0].fill(level);
      steps[i].levels[1].fill(level);
    }
    editor.LoadProgram(steps);
  }
  const SceneStep& Step(int index) { return show.editedList().steps[static_cast<std::size_t>(index)]; }

  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor{show, modes, port};
  SpreadsheetImport importer{show, editor, modes, port};
  RecordingGridListener gridListener;
  RecordingImportListener importListener;
  testing::TempDir dir;
};

TEST_F(SpreadsheetImportTest, ThreeRowsOfSixColumnsGiveTwoScenes) {
  LoadProgram(5, 9);
  show.firstChannel = 40;
  importer.ImportSheet(Sheet({
      {"场号", "保持", "渐变", "时间", "CH1", "CH2"},
      {"1", "1.259", "3", "x", "300", "-1"},
      {"2", "2", "0.5", "y", "10", "20"},
  }));
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(show.editedList().stepCount, 2);
  EXPECT_EQ(show.editedList().channelsPerUniverse, 512);
  EXPECT_EQ(LoadHoldTime(Step(0)), 125);
  EXPECT_EQ(LoadFadeTime(Step(0)), 300);
  EXPECT_EQ(LoadHoldTime(Step(1)), 200);
  EXPECT_EQ(LoadFadeTime(Step(1)), 50);
  EXPECT_EQ(Step(0).levels[0][0], 44);
  EXPECT_EQ(Step(0).levels[0][1], 255);
  EXPECT_EQ(Step(1).levels[0][0], 10);
  EXPECT_EQ(Step(1).levels[0][1], 20);
  for (std::size_t c = 2; c < 512; ++c) ASSERT_EQ(Step(1).levels[0][c], 0) << c;
  // The second universe's levels stay.
  EXPECT_EQ(Step(0).levels[1][0], 9);
  EXPECT_EQ(show.firstChannel, 0);

  // The grid shows the sheet's scene numbers and levels, the stored times, and the time point
  // recomputed from them.
  EXPECT_EQ(editor.CellText(1, kSceneNumberColumn), "1");
  EXPECT_EQ(editor.CellText(1, kHoldColumn), "1.25");
  EXPECT_EQ(editor.CellText(1, kFadeColumn), "3.00");
  EXPECT_NE(editor.CellText(1, kTimePointColumn), "x");
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn), "300");
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn + 1), "-1");
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn), "10");
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn + 5), "0");
  EXPECT_EQ(importListener.imports, 1);
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(SpreadsheetImportTest, ImportedTimesShowWhatIsStoredSoCommitsAndSavesKeepThem) {
  const struct {
    const char* cell;
    std::uint16_t stored;
    const char* shown;
  } cases[] = {
      {"1.259", 125, "1.25"}, {"0.999", 99, "0.99"}, {"-0.01", 65535, "655.35"},
      {"655.36", 0, "0.00"},  {"2", 200, "2.00"},    {"abc", 0, "0.00"},
  };
  for (const auto& c : cases) {
    importer.ImportSheet(Sheet({{"n", "h", "f"}, {"1", c.cell, c.cell}}));
    EXPECT_EQ(editor.CellText(1, kHoldColumn), c.shown) << c.cell;
    EXPECT_EQ(editor.CellText(1, kFadeColumn), c.shown) << c.cell;
    // A save writes the times the cells read; a commit (batch edit closed, grid editing off, Play)
    // stores them.
    EXPECT_EQ(editor.RowHold(1), c.stored) << c.cell;
    EXPECT_EQ(editor.RowFade(1), c.stored) << c.cell;
    editor.CommitGrid();
    EXPECT_EQ(LoadHoldTime(Step(0)), c.stored) << c.cell;
    EXPECT_EQ(LoadFadeTime(Step(0)), c.stored) << c.cell;
  }
}

TEST_F(SpreadsheetImportTest, TimePointsFollowTheImportedTimes) {
  importer.ImportSheet(Sheet({{"n", "h", "f", "t"}, {"1", "1", "2", "99"}, {"2", "0.5", "0.25", "99"}}));
  // The same times loaded as a program show the same time points.
  ShowData otherShow;
  ProgramEditor other{otherShow, modes, port};
  std::vector<SceneStep> same(2);
  same[0].holdTime = 100;
  same[0].fadeTime = 200;
  same[1].holdTime = 50;
  same[1].fadeTime = 25;
  other.LoadProgram(same);
  EXPECT_EQ(editor.CellText(1, kTimePointColumn), other.CellText(1, kTimePointColumn));
  EXPECT_EQ(editor.CellText(2, kTimePointColumn), other.CellText(2, kTimePointColumn));
  EXPECT_NE(editor.CellText(1, kTimePointColumn), editor.CellText(2, kTimePointColumn));
}

TEST_F(SpreadsheetImportTest, ASecondUniverseSheetLeavesTimesAndTheFirstUniverseAlone) {
  LoadProgram(3, 9);
  importer.ImportSheet(Sheet({
      {"U2场号", "", "", "", "CH1", "CH2"},
      {"a", "7", "7", "", "300", "5"},
      {"b", "7", "7", "", "-1", ""},
      {"c", "7", "7", "", "", "6"},
  }));
  EXPECT_EQ(show.currentUniverse, 1);
  EXPECT_EQ(gridListener.universes, (std::vector<int>{1}));
  EXPECT_EQ(editor.sceneCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(LoadHoldTime(Step(i)), 100);
    EXPECT_EQ(LoadFadeTime(Step(i)), 200);
    EXPECT_EQ(Step(i).levels[0][0], 9);
    EXPECT_EQ(Step(i).levels[1][10], 0);  // zeroed before the sheet's levels go in
  }
  EXPECT_EQ(Step(0).levels[1][0], 44);
  EXPECT_EQ(Step(0).levels[1][1], 5);
  EXPECT_EQ(Step(1).levels[1][0], 255);
  EXPECT_EQ(Step(2).levels[1][1], 6);
  EXPECT_EQ(editor.CellText(1, kSceneNumberColumn), "1");  // columns A to D are not read
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn), "300");
  EXPECT_EQ(editor.CellText(2, kFirstChannelColumn), "-1");
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(SpreadsheetImportTest, AnImportIsOneStepOfTheHistoryWithTheCommitBeforeIt) {
  const std::vector<std::vector<std::string>> firstUniverse = {
      {"场号", "停留", "渐变", "", "CH1"}, {"1", "2", "0.5", "", "10"}, {"2", "3", "1", "", "20"}};
  const std::vector<std::vector<std::string>> secondUniverse = {
      {"U2场号", "", "", "", "CH1"}, {"a", "", "", "", "30"}, {"b", "", "", "", "40"}};
  for (const auto& rows : {firstUniverse, secondUniverse}) {
    SCOPED_TRACE(rows[0][0]);
    LoadProgram(4, 9);
    editor.StartNewHistory();
    editor.SetCurrentUniverse(0);
    const auto before = testing::ProgramBytes(show.editedList());
    modes.gridEditMode = true;
    editor.SetChannelCellText(1, kFirstChannelColumn + 5, "77");  // typed, waiting for its commit
    importer.ImportSheet(Sheet(rows));
    modes.gridEditMode = false;
    const auto after = testing::ProgramBytes(show.editedList());
    ASSERT_NE(after, before);
    ASSERT_EQ(editor.history().undoCount(), 1u);
    EXPECT_EQ(editor.UndoName(), "导入Excel场景文件");
    editor.Undo();
    EXPECT_EQ(testing::ProgramBytes(show.editedList()), before);
    editor.Redo();
    EXPECT_EQ(testing::ProgramBytes(show.editedList()), after);
  }
}

TEST_F(SpreadsheetImportTest, ASecondUniverseSheetOfAnotherLengthUsesTheSmallerCountAndSaysSo) {
  LoadProgram(2, 9);
  importer.ImportSheet(Sheet(
      {{"U2场号", "", "", "", "1"}, {"", "", "", "", "1"}, {"", "", "", "", "2"}, {"", "", "", "", "3"}}));
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(show.editedList().stepCount, 2);
  EXPECT_EQ(Step(0).levels[1][0], 1);
  EXPECT_EQ(Step(1).levels[1][0], 2);
  EXPECT_EQ(Step(2).levels[1][0], 0);  // never written: beyond the program
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text, "表格有3个场景，列表只有2个场景，只导入了前2个场景的第二域通道值。");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");

  port.Clear();
  LoadProgram(3, 9);
  importer.ImportSheet(Sheet({{"U2场号", "", "", "", "1"}, {"", "", "", "", "1"}}));
  EXPECT_EQ(Step(0).levels[1][0], 1);
  EXPECT_EQ(Step(1).levels[1][0], 9);
  EXPECT_EQ(port.LastMessage().text, "表格有1个场景，列表有3个场景，只有前1个场景的第二域通道值被替换。");

  port.Clear();
  LoadProgram(0, 0);
  importer.ImportSheet(Sheet({{"U2场号", "", "", "", "1"}, {"", "", "", "", "1"}}));
  EXPECT_EQ(editor.sceneCount(), 0);
  EXPECT_EQ(port.LastMessage().text, "列表里没有场景，不能导入第二域的通道值！");
}

TEST_F(SpreadsheetImportTest, AFirstUniverseSheetSwitchesTheGridBackToUniverseOne) {
  LoadProgram(2, 9);
  editor.SetCurrentUniverse(1);
  gridListener.universes.clear();
  importer.ImportSheet(Sheet({{"n", "h", "f", "t", "c1"}, {"1", "1", "1", "", "77"}}));
  EXPECT_EQ(show.currentUniverse, 0);
  EXPECT_EQ(gridListener.universes, (std::vector<int>{0}));
  EXPECT_EQ(Step(0).levels[0][0], 77);
  EXPECT_EQ(Step(0).levels[1][0], 9);
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn), "77");
}

TEST_F(SpreadsheetImportTest, RowsAndColumnsBeyondTheCapacityAreLeftOutAndTold) {
  show.maxStep = 1000;
  SheetTexts sheet(SheetLimits{1001, 516});
  sheet.SetUsedRange(1201, 520);
  sheet.Put(1, 1, "n");
  sheet.Put(1001, 1, "1000");
  sheet.Put(1001, 516, "12");
  importer.ImportSheet(sheet);
  EXPECT_EQ(editor.sceneCount(), 1000);
  EXPECT_EQ(show.editedList().stepCount, 1000);
  EXPECT_EQ(Step(999).levels[0][511], 12);
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text,
            "表格有1200个场景，超出列表的容量1000，只导入了前1000个场景。\n"
            "表格有520列，第516列以后（512通道以外）的4列没有导入。");
}

TEST_F(SpreadsheetImportTest, TellsHowManyHoldFadeAndLevelCellsCouldNotBeRead) {
  SheetTexts sheet =
      Sheet({{"n", "h", "f", "t", "c1", "c2"}, {"1", "", "2", "", "", "7"}, {"2", "1", "", "", "", "8"}});
  for (const auto& [row, column] :
       std::vector<std::pair<int, int>>{{2, 2},
                                        {2, 5},
                                        {3, 3},
                                        {3, 5},
                                        {3, 5},  // hold, levels, fade; one cell marked twice
                                        {2, 1},
                                        {3, 4},
                                        {1, 6}}) {  // scene number, time point, header: not read as values
    sheet.MarkUnreadable(row, column);
  }
  importer.ImportSheet(sheet);
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(LoadHoldTime(Step(0)), 0);
  EXPECT_EQ(Step(1).levels[0][0], 0);
  EXPECT_EQ(Step(1).levels[0][1], 8);
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text,
            "表格有4个单元格的值无法读取（例如没有保存计算结果的公式），已按0导入。请在Excel中打开并保存该文"
            "件后重新导入。");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");

  // A second-universe sheet reads only levels.
  port.Clear();
  SheetTexts second = Sheet({{"U2场号", "", "", "", "c1"}, {"", "", "", "", ""}, {"", "", "", "", "5"}});
  second.MarkUnreadable(2, 2);
  second.MarkUnreadable(2, 5);
  importer.ImportSheet(second);
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text,
            "表格有1个单元格的值无法读取（例如没有保存计算结果的公式），已按0导入。请在Excel中打开并保存该文"
            "件后重新导入。");
}

TEST_F(SpreadsheetImportTest, FormattedCellsImportAsDisplayedAndScriptFormulasAreTold) {
  using testing::FormattedNumber;
  const std::filesystem::path path = dir.path() / "formatted.xlsx";
  testing::WriteXlsx(
      path, {{std::string("场号"), std::string("h"), std::string("f"), std::string("t"), std::string("1"),
              std::string("2"), std::string("3")},
             {1.0, FormattedNumber{1.259, "0.00"}, FormattedNumber{0.5, "0%"}, Cell{},
              FormattedNumber{0.5, "0%"}, FormattedNumber{100, "0.0"}, testing::Formula{"=E2*2"}}});
  importer.ImportWorkbook(path);
  EXPECT_EQ(editor.sceneCount(), 1);
  EXPECT_EQ(LoadHoldTime(Step(0)), 126);   // shown 1.26
  EXPECT_EQ(LoadFadeTime(Step(0)), 5000);  // shown 50%
  EXPECT_EQ(Step(0).levels[0][0], 50);
  EXPECT_EQ(Step(0).levels[0][1], 100);
  EXPECT_EQ(Step(0).levels[0][2], 0);
  EXPECT_EQ(editor.CellText(1, kHoldColumn), "1.26");
  EXPECT_EQ(editor.CellText(1, kFirstChannelColumn), "50%");
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text,
            "表格有1个单元格的值无法读取（例如没有保存计算结果的公式），已按0导入。请在Excel中打开并保存该文"
            "件后重新导入。");
}

TEST_F(SpreadsheetImportTest, ASheetOfFewerThanTwoRowsChangesNothing) {
  LoadProgram(2, 9);
  importer.ImportSheet(Sheet({{"n", "h", "f", "t", "1"}}));
  importer.ImportSheet(Sheet({}));
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(Step(0).levels[0][0], 9);
  EXPECT_EQ(importListener.imports, 0);
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(SpreadsheetImportTest, TheCommandRefusesInInputModeAndWhilePlaying) {
  modes.inputMode = true;
  importer.ImportCommand();
  EXPECT_TRUE(port.Events().empty());
  modes.inputMode = false;
  for (PlayState state : {PlayState::Playing, PlayState::Paused}) {
    port.Clear();
    modes.playState = state;
    importer.ImportCommand();
    ASSERT_EQ(port.Events().size(), 1u);
    EXPECT_EQ(port.LastMessage().text, "请先停止播放！");
    EXPECT_EQ(port.LastMessage().caption, "");
  }
}

TEST_F(SpreadsheetImportTest, TheCommandImportsTheChosenWorkbookAndNamesItInTheTitle) {
  const std::filesystem::path path = dir.path() / "show.xlsx";
  testing::WriteXlsx(
      path, {{std::string("场号"), std::string("h"), std::string("f"), std::string("t"), std::string("1")},
             {1.0, 1.259, 2.0, Cell{}, 300.0},
             {2.0, 0.5, 0.0, Cell{}, -1.0}});
  port.QueueOpenFile(std::nullopt);
  importer.ImportCommand();
  EXPECT_TRUE(importListener.titles.empty());
  ASSERT_EQ(port.FileRequests().size(), 1u);
  EXPECT_EQ(port.FileRequests()[0].filter, "Excel File(*.xlsx;*.xls)|*.xls;*.xlsx");

  port.QueueOpenFile(path);
  importer.ImportCommand();
  EXPECT_EQ(importListener.titles, (std::vector<std::filesystem::path>{path}));
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(LoadHoldTime(Step(0)), 125);
  EXPECT_EQ(Step(0).levels[0][0], 44);
  EXPECT_EQ(Step(1).levels[0][0], 255);
  EXPECT_EQ(editor.CellText(1, kHoldColumn), "1.25");
}

TEST_F(SpreadsheetImportTest, TheEndOfAReadOnAnotherThreadImportsOnlyWhatItMay) {
  LoadProgram(2, 9);
  const auto sheet = [] { return Sheet({{"n", "h", "f", "t", "1"}, {"1", "1", "1", "", "77"}}); };
  // Cancelled: nothing changes and nothing is said.
  importer.FinishImport(Error{kWorkbookReadCancelled});
  EXPECT_TRUE(port.Messages().empty());
  // The console started playing while the workbook was read.
  modes.playState = PlayState::Playing;
  importer.FinishImport(sheet());
  modes.playState = PlayState::Stopped;
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"请先停止播放！"});
  modes.inputMode = true;
  importer.FinishImport(sheet());
  modes.inputMode = false;
  EXPECT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(Step(0).levels[0][0], 9);
  EXPECT_EQ(importListener.imports, 0);
  importer.FinishImport(sheet());
  EXPECT_EQ(Step(0).levels[0][0], 77);
  EXPECT_EQ(importListener.imports, 1);
}

TEST_F(SpreadsheetImportTest, ABinaryWorkbookImportsLikeTheOther) {
  importer.ImportWorkbook(std::filesystem::path(TAVIR_SPREADSHEET_FIXTURES) / "scenes.xls");
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(LoadHoldTime(Step(0)), 125);
  EXPECT_EQ(LoadFadeTime(Step(0)), 300);
  EXPECT_EQ(Step(0).levels[0][0], 44);
  EXPECT_EQ(Step(0).levels[0][1], 255);
  EXPECT_EQ(Step(1).levels[0][1], 20);
}

TEST_F(SpreadsheetImportTest, ABinaryWorkbookOfFormulasAndFormatsImportsAsDisplayed) {
  importer.ImportWorkbook(std::filesystem::path(TAVIR_SPREADSHEET_FIXTURES) / "formulas_and_formats.xls");
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(LoadHoldTime(Step(0)), 126);  // 1.259 shown as 1.26
  EXPECT_EQ(LoadFadeTime(Step(0)), 252);  // a formula's 2.518 shown as 2.52
  EXPECT_EQ(LoadFadeTime(Step(1)), 50);   // a formula's 0.5
  EXPECT_EQ(Step(0).levels[0][0], 50);    // 50%
  EXPECT_EQ(Step(0).levels[0][1], 100);   // a formula's number
  EXPECT_EQ(Step(0).levels[0][2], 12);    // a formula's text
  EXPECT_EQ(Step(0).levels[0][3], 0);     // #DIV/0!
  EXPECT_EQ(editor.CellText(1, kFadeColumn), "2.52");
  EXPECT_TRUE(port.Messages().empty());
}

TEST_F(SpreadsheetImportTest, AWorkbookOfUncomputedFormulasSaysHowManyCellsItCouldNotRead) {
  importer.ImportWorkbook(std::filesystem::path(TAVIR_SPREADSHEET_FIXTURES) / "formulas_uncomputed.xlsx");
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(LoadHoldTime(Step(0)), 126);
  EXPECT_EQ(LoadFadeTime(Step(0)), 0);
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_EQ(port.LastMessage().text,
            "表格有6个单元格的值无法读取（例如没有保存计算结果的公式），已按0导入。请在Excel中打开并保存该文"
            "件后重新导入。");
}

TEST_F(SpreadsheetImportTest, AWorkbookThatCannotBeReadSaysWhyAndChangesNothing) {
  LoadProgram(2, 9);
  const std::filesystem::path cut = dir.path() / "cut.xlsx";
  testing::WriteZip(cut, testing::MinimalPackage("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>"));
  importer.ImportWorkbook(cut);
  importer.ImportWorkbook(dir.path() / "missing.xlsx");
  EXPECT_EQ(port.Messages(),
            (std::vector<std::string>{std::string("无法读取Excel文件：") + kWorkbookCut,
                                      std::string("无法读取Excel文件：") + kWorkbookUnreadable}));
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(Step(0).levels[0][0], 9);
  EXPECT_EQ(importListener.imports, 0);
}

TEST_F(SpreadsheetImportTest, AHostileBinaryWorkbookIsRefusedAndChangesNothing) {
  LoadProgram(2, 9);
  importer.ImportWorkbook(std::filesystem::path(TAVIR_SPREADSHEET_FIXTURES) / "freexl_text_overrun.xls");
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_TRUE(port.Messages()[0] == std::string("无法读取Excel文件：") + kWorkbookDamaged ||
              port.Messages()[0] == std::string("无法读取Excel文件：") + kWorkbookReaderCrashed)
      << port.Messages()[0];
  EXPECT_EQ(editor.sceneCount(), 2);
  EXPECT_EQ(Step(0).levels[0][0], 9);
  EXPECT_EQ(importListener.imports, 0);
}

}  // namespace
}  // namespace tavir
