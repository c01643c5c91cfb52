// The export: what the import reads back from it, which universes go out, the refusals, and a
// failed write that is reported and leaves nothing behind.

#include "console/core/spreadsheet/spreadsheet_export.h"

#include <gtest/gtest.h>

#include "console/core/spreadsheet/scene_workbook_writer.h"
#include "tests/console/core/spreadsheet/export_round_trip.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

class SpreadsheetExportTest : public ::testing::Test {
 protected:
  void Load(const std::vector<SceneStep>& steps, int programUniverses) {
    editor.LoadProgram(steps);
    show.programUniverses = programUniverses;
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProgramEditor editor{show, modes, port};
  SpreadsheetExport exporter{show, editor, modes, port};
  testing::TempDir dir;
};

TEST_F(SpreadsheetExportTest, ImportGivesBackBothUniversesExactly) {
  const std::vector<SceneStep> program = testing::RoundTripProgram(300);
  Load(program, 2);
  port.QueueSaveFile(dir / "show");
  exporter.ExportCommand();
  EXPECT_EQ(port.Messages(),
            (std::vector<std::string>{"导出Excel场景文件成功！\n第二域的通道值在：show_U2.xlsx"}));
  const FileDialogRequest request = port.FileRequests().at(0);
  EXPECT_EQ(request.title, "导出Excel场景文件");
  EXPECT_TRUE(request.askBeforeOverwrite);

  const testing::ImportedProgram imported =
      testing::ImportWorkbooks({dir / "show.xlsx", dir / "show_U2.xlsx"}, show.maxStep);
  EXPECT_EQ(imported.messages, std::vector<std::string>{});
  EXPECT_EQ(imported.sceneCount, 300);
  testing::ExpectSameScenes(program, imported.steps, true);
}

TEST_F(SpreadsheetExportTest, AFullProgramAtTheLargestSizeComesBack) {
  show.maxStep = static_cast<int>(kSceneListCapacity);
  const std::vector<SceneStep> program = testing::RoundTripProgram(static_cast<int>(kSceneListCapacity));
  ASSERT_TRUE(ExportSceneWorkbooks(dir / "full.xlsx", program, false).ok());
  const testing::ImportedProgram imported = testing::ImportWorkbooks({dir / "full.xlsx"}, show.maxStep);
  EXPECT_EQ(imported.messages, std::vector<std::string>{});
  ASSERT_EQ(imported.sceneCount, static_cast<int>(kSceneListCapacity));
  for (std::size_t i = 0; i < program.size(); ++i) {
    ASSERT_EQ(imported.steps[i].holdTime, program[i].holdTime) << "scene " << i + 1;
    ASSERT_EQ(imported.steps[i].fadeTime, program[i].fadeTime) << "scene " << i + 1;
    ASSERT_EQ(imported.steps[i].levels[0], program[i].levels[0]) << "scene " << i + 1;
  }
}

TEST_F(SpreadsheetExportTest, TheSecondUniverseGoesOutWhenStoredOrUsed) {
  const struct {
    int programUniverses;
    bool levelInSecondUniverse;
    bool secondWorkbook;
  } cases[] = {{1, false, false}, {1, true, true}, {2, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.programUniverses << " universes, level " << c.levelInSecondUniverse);
    std::vector<SceneStep> program = testing::RoundTripProgram(3);
    for (SceneStep& step : program) step.levels[1].fill(0);
    if (c.levelInSecondUniverse) program[2].levels[1][511] = 1;
    Load(program, c.programUniverses);
    testing::TempDir out;
    port.QueueSaveFile(out / "scenes.xlsx");
    exporter.ExportCommand();
    EXPECT_EQ(std::filesystem::exists(out / "scenes_U2.xlsx"), c.secondWorkbook);
    std::vector<std::filesystem::path> files{out / "scenes.xlsx"};
    if (c.secondWorkbook) files.push_back(out / "scenes_U2.xlsx");
    testing::ExpectSameScenes(program, testing::ImportWorkbooks(files, show.maxStep).steps, c.secondWorkbook);
  }
}

TEST_F(SpreadsheetExportTest, RefusesWhatItCannotExportBeforeAskingForAFile) {
  modes.gridEditMode = true;
  Load(testing::RoundTripProgram(2), 1);
  exporter.ExportCommand();
  modes.gridEditMode = false;
  editor.NewProgram();
  exporter.ExportCommand();
  EXPECT_EQ(port.Messages(), (std::vector<std::string>{"请先取消表格编辑选项！", "列表无场景！"}));
  EXPECT_TRUE(port.FileRequests().empty());
  EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(SpreadsheetExportTest, CancelledDialogWritesNothing) {
  Load(testing::RoundTripProgram(2), 2);
  port.QueueSaveFile(std::nullopt);
  exporter.ExportCommand();
  EXPECT_TRUE(port.Messages().empty());
  EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(SpreadsheetExportTest, AFailedWriteIsReportedAndLeavesNoTemporaryFile) {
  Load(testing::RoundTripProgram(2), 2);
  // The second workbook cannot replace a folder of its name; the first is written.
  std::filesystem::create_directory(dir / "show_U2.xlsx");
  port.QueueSaveFile(dir / "show.xlsx");
  exporter.ExportCommand();
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_TRUE(port.Messages()[0].starts_with("导出Excel场景文件失败！\n")) << port.Messages()[0];
  EXPECT_NE(port.Messages()[0].find("show_U2.xlsx"), std::string::npos) << port.Messages()[0];
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"show.xlsx", "show_U2.xlsx"}));

  port.Clear();
  port.QueueSaveFile(dir / "missing" / "show.xlsx");
  exporter.ExportCommand();
  ASSERT_EQ(port.Messages().size(), 1u);
  EXPECT_TRUE(port.Messages()[0].starts_with("导出Excel场景文件失败！\n")) << port.Messages()[0];
}

TEST_F(SpreadsheetExportTest, AFailedWriteKeepsTheOldWorkbook) {
  const std::vector<SceneStep> old = testing::RoundTripProgram(4);
  ASSERT_TRUE(WriteSceneWorkbook(dir / "show.xlsx", old, 0).ok());
  // No universe 3 exists; the refusal comes before the old file is touched.
  EXPECT_FALSE(WriteSceneWorkbook(dir / "show.xlsx", testing::RoundTripProgram(1), 2).ok());
  testing::ExpectSameScenes(old, testing::ImportWorkbooks({dir / "show.xlsx"}, 1000).steps, false);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"show.xlsx"});
}

TEST(SecondUniverseWorkbookPath, SitsBesideTheFirstUnderItsName) {
  EXPECT_EQ(SecondUniverseWorkbookPath("/a/b/show.xlsx"), std::filesystem::path("/a/b/show_U2.xlsx"));
  EXPECT_EQ(SecondUniverseWorkbookPath("show.v2.xlsx"), std::filesystem::path("show.v2_U2.xlsx"));
}

}  // namespace
}  // namespace tavir
