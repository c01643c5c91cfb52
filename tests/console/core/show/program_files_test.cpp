#include "console/core/show/program_files.h"

#include <gtest/gtest.h>

#include "console/core/base/setting_keys.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

class ProgramFilesTest : public ::testing::Test {
 protected:
  TempDir folder;
  ShowData show;
  ConsoleModes modes;
  testing::ScriptedOperator port;
  ProfileFile settings{folder / kSettingsFileName};
  ProgramEditor editor{show, modes, port};
  ProgramFiles files{show, editor, modes, port, settings, folder.path()};

  void SetUp() override { std::filesystem::create_directory(folder / kChasesFolder); }

  // Scenes whose channel 1 of universe 0 is k and of universe 1 is k + 100.
  void BuildScenes(int count) {
    for (int k = 1; k <= count; ++k) {
      show.outputUniverses()[0][0] = static_cast<std::uint8_t>(k);
      show.outputUniverses()[1][0] = static_cast<std::uint8_t>(k + 100);
      editor.InsertScene();
    }
  }

  std::filesystem::path SaveProgram(const std::string& name, int universes) {
    port.QueueSaveUniverses(universes);
    port.QueueSaveFile(folder / name);
    files.SaveProgramCommand();
    return WithExtension(folder / name, "shw");
  }

  std::vector<int> Order(int universe) const {
    std::vector<int> order;
    const SceneList& list = const_cast<ShowData&>(show).editedList();
    for (int i = 0; i < list.stepCount; ++i) order.push_back(list.steps[i].levels[universe][0]);
    return order;
  }
};

TEST_F(ProgramFilesTest, SaveAndOpenRoundTripThroughTheCommands) {
  BuildScenes(3);
  editor.SelectWholeRow(2);
  editor.SetSelectedHold(" 0.5");
  auto path = SaveProgram("show", 2);
  EXPECT_EQ(path.filename(), "show.shw");
  EXPECT_EQ(port.LastMessage().text, "保存程序成功！");
  const auto requests = port.FileRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "保存场景序列程序");
  EXPECT_EQ(requests[0].filter, "场景序列程序(*.shw)|*.shw||");
  EXPECT_EQ(requests[0].startFolder, folder / "TR-Chases");
  EXPECT_TRUE(requests[0].askBeforeOverwrite);
  EXPECT_EQ(settings.ReadString("SETUP", "PRG_PATH", ""), path.string());

  editor.NewProgram();
  editor.SetCurrentUniverse(1);
  port.QueueOpenFile(path);
  files.OpenProgramCommand();
  EXPECT_EQ(show.currentUniverse, 0) << "opening shows universe 1 again";
  EXPECT_EQ(Order(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Order(1), (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(editor.CellText(2, kHoldColumn), "0.50");
  EXPECT_EQ(editor.CellText(2, kFadeColumn), "1.00");
  EXPECT_EQ(editor.CellText(3, kTimePointColumn), "00:05.50");
  EXPECT_EQ(show.programUniverses, 2);
  EXPECT_EQ(files.programPath(), path);
  EXPECT_EQ(port.FileRequests().back().title, "打开场景序列程序");
}

TEST_F(ProgramFilesTest, OneUniverseSaveReadsBackWithUniverseTwoCleared) {
  BuildScenes(2);
  auto path = SaveProgram("one", 1);
  EXPECT_EQ(testing::ReadBytes(path)[8], 0x00);
  EXPECT_EQ(testing::ReadBytes(path)[9], 0x02) << "512 channels";
  files.ReadProgram(path);
  EXPECT_EQ(show.programUniverses, 1);
  EXPECT_EQ(Order(1), (std::vector<int>{0, 0}));
}

TEST_F(ProgramFilesTest, SaveNamesGetTheExtensionUnlessItIsExactlyShw) {
  struct Case {
    const char* chosen;
    const char* written;
  };
  const Case cases[] = {{"plain", "plain.shw"}, {"done.shw", "done.shw"}, {"UPPER.SHW", "UPPER.SHW.shw"}};
  BuildScenes(1);
  for (const Case& c : cases) {
    SaveProgram(c.chosen, 2);
    EXPECT_TRUE(std::filesystem::exists(folder / c.written)) << c.chosen;
  }
}

TEST_F(ProgramFilesTest, SaveRefusalsAndWarnings) {
  port.QueueSaveUniverses(2);
  modes.inputMode = true;
  files.SaveProgramCommand();
  EXPECT_EQ(port.LastMessage().text, "请先设置为：DMX-->OUT模式,才可保存程序 !");
  EXPECT_EQ(port.LastMessage().caption, "TAVIR");
  modes.inputMode = false;
  files.SaveProgramCommand();  // no scene: silently nothing
  EXPECT_EQ(port.Events().size(), 1u);

  BuildScenes(1);
  modes.gridEditMode = true;
  port.QueueSaveFile(std::nullopt);
  files.SaveProgramCommand();
  EXPECT_EQ(port.Messages(), (std::vector<std::string>{"请先设置为：DMX-->OUT模式,才可保存程序 !", "请先取消表格编辑选项！"}))
      << "the warning does not stop the save; cancelling the dialog does, without a message";
}

TEST_F(ProgramFilesTest, AFailedSaveSaysSoAndKeepsTheOldFile) {
  BuildScenes(1);
  auto path = SaveProgram("keep", 2);
  const auto before = testing::ReadBytes(path);
  BuildScenes(2);
  SaveProgram("missing-folder/keep", 2);
  EXPECT_EQ(port.LastMessage().text.rfind("保存程序失败！\n", 0), 0u) << port.LastMessage().text;
  EXPECT_EQ(testing::ReadBytes(path), before);
  EXPECT_EQ(settings.ReadString("SETUP", "PRG_PATH", ""), path.string()) << "a failed save is not remembered";
}

TEST_F(ProgramFilesTest, DamagedOrForeignFilesKeepTheCurrentProgram) {
  BuildScenes(2);
  auto path = SaveProgram("good", 2);
  auto good = testing::ReadBytes(path);
  BuildScenes(1);  // three scenes now
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool message;
  };
  auto truncated = std::vector<std::uint8_t>(good.begin(), good.end() - 20);
  auto foreign = good;
  foreign[3] = 'x';
  auto tooMany = good;
  tooMany[10] = 0xE9;
  tooMany[11] = 0x03;  // 1001 steps with MAX_STEP 1000
  const Case cases[] = {
      {"truncated", truncated, true}, {"foreign", foreign, true}, {"too many steps", tooMany, false}};
  for (const Case& c : cases) {
    port.Clear();
    testing::WriteBytes(folder / "bad.shw", c.bytes);
    files.ReadProgram(folder / "bad.shw");
    EXPECT_EQ(editor.sceneCount(), 3) << c.name;
    EXPECT_EQ(Order(0), (std::vector<int>{1, 2, 1})) << c.name;
    EXPECT_EQ(port.Messages(), c.message ? std::vector<std::string>{"\n文件格式错误！\n"} : std::vector<std::string>{})
        << c.name;
  }
  port.Clear();
  files.ReadProgram(folder / "does-not-exist.shw");
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"\n文件格式错误！\n"});
  EXPECT_EQ(settings.ReadString("SETUP", "PRG_PATH", ""), path.string());
}

TEST_F(ProgramFilesTest, OldFormatTimesReadAsTenths) {
  BuildScenes(1);
  editor.SelectWholeRow(1);
  editor.SetSelectedHold("0.1");  // stored as 10
  editor.SetSelectedFade("0.05");
  auto path = SaveProgram("old", 2);
  auto bytes = testing::ReadBytes(path);
  std::copy_n("DMX-SHOW", 8, bytes.begin());
  testing::WriteBytes(path, bytes);
  files.ReadProgram(path);
  EXPECT_EQ(editor.CellText(1, kHoldColumn), "1.00");
  EXPECT_EQ(editor.CellText(1, kFadeColumn), "0.50");
}

TEST_F(ProgramFilesTest, AppendNumbersNewRowsAndRespectsTheLimits) {
  BuildScenes(10);
  auto ten = SaveProgram("ten", 2);
  editor.NewProgram();
  BuildScenes(5);
  port.QueueOpenFile(ten);
  files.AppendProgramCommand();
  ASSERT_EQ(editor.sceneCount(), 15);
  EXPECT_EQ(port.FileRequests().back().title, "打开场景序列程序,并加到列表");
  for (int row = 6; row <= 15; ++row) EXPECT_EQ(editor.CellText(row, kSceneNumberColumn), std::to_string(row));
  EXPECT_EQ(Order(0)[5], 1);
  EXPECT_EQ(Order(0)[14], 10);
  EXPECT_EQ(show.editedList().steps[14].stepNumber, 15);
  EXPECT_EQ(files.programPath(), ten) << "an append changes no path";

  show.maxStep = 3000;
  editor.LoadProgram(std::span<const SceneStep>(show.showListSlot(0).steps.data(), 2995));
  port.Clear();
  files.AppendProgram(ten);
  EXPECT_EQ(port.Messages(), std::vector<std::string>{"程序过大，不能追加到列表里！"});
  EXPECT_EQ(editor.sceneCount(), 2995);
}

TEST_F(ProgramFilesTest, OpeningStartsANewHistorySavingKeepsItAndAnAppendIsOneStep) {
  BuildScenes(3);
  auto three = SaveProgram("three", 2);
  ASSERT_EQ(editor.history().undoCount(), 3u) << "saving keeps the history";

  port.QueueOpenFile(three);
  files.OpenProgramCommand();
  EXPECT_FALSE(editor.CanUndo());

  port.QueueOpenFile(three);
  files.AppendProgramCommand();
  ASSERT_EQ(editor.sceneCount(), 6);
  EXPECT_EQ(editor.UndoName(), "打开程序 并加到表后");
  editor.Undo();
  EXPECT_EQ(Order(0), (std::vector<int>{1, 2, 3}));

  // Appending to an empty program loads the file as a step; the deletes before it stay undoable.
  for (int i = 0; i < 3; ++i) {
    editor.SelectWholeRow(1);
    editor.DeleteScene();
  }
  ASSERT_EQ(editor.sceneCount(), 0);
  port.QueueOpenFile(three);
  files.AppendProgramCommand();
  EXPECT_EQ(Order(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(editor.UndoName(), "打开程序 并加到表后");
  editor.Undo();
  EXPECT_EQ(editor.sceneCount(), 0);
  editor.Undo();
  EXPECT_EQ(editor.sceneCount(), 1);
}

TEST_F(ProgramFilesTest, AppendRaisesButNeverLowersTheUniverseCount) {
  BuildScenes(1);
  auto one = SaveProgram("one", 1);
  auto two = SaveProgram("two", 2);
  files.ReadProgram(two);
  files.AppendProgram(one);
  EXPECT_EQ(show.programUniverses, 2);
  files.ReadProgram(one);
  files.AppendProgram(two);
  EXPECT_EQ(show.programUniverses, 2);
}

TEST_F(ProgramFilesTest, OpenAndAppendAreRefusedDuringPlaybackAndIgnoredInInputMode) {
  modes.playState = PlayState::Playing;
  files.OpenProgramCommand();
  files.AppendProgramCommand();
  EXPECT_EQ(port.Messages(), (std::vector<std::string>{"请先停止播放！", "请先停止播放！"}));
  modes.playState = PlayState::Stopped;
  modes.inputMode = true;
  files.OpenProgramCommand();
  files.AppendProgramCommand();
  EXPECT_EQ(port.Events().size(), 2u) << "no dialog in input mode";
}

TEST_F(ProgramFilesTest, ScenesSaveAndOpenWithTheMaster) {
  show.outputUniverses()[0][0] = 11;
  show.outputUniverses()[1][511] = 22;
  show.masterLevel = 128;
  port.QueueSaveUniverses(2);
  port.QueueSaveFile(folder / "look");
  files.SaveSceneCommand();
  EXPECT_EQ(port.Messages().size(), 0u);
  auto bytes = testing::ReadBytes(folder / "look.dmx");
  ASSERT_EQ(bytes.size(), 1025u);
  EXPECT_EQ(bytes[0], 128);
  EXPECT_EQ(port.FileRequests()[0].title, "打开场景");
  EXPECT_EQ(port.FileRequests()[0].filter, "场景文件(*.dmx)|*.dmx||");
  EXPECT_FALSE(port.FileRequests()[0].askBeforeOverwrite);

  // A 513-byte scene sets universe 0 and the master and leaves universe 1 alone.
  std::vector<std::uint8_t> shortScene(513, 0);
  shortScene[0] = 60;
  shortScene[1] = 5;
  testing::WriteBytes(folder / "short.dmx", shortScene);
  port.QueueOpenFile(folder / "short.dmx");
  files.OpenSceneCommand();
  EXPECT_EQ(show.masterLevel.load(), 60);
  EXPECT_EQ(show.outputUniverses()[0][0], 5);
  EXPECT_EQ(show.outputUniverses()[1][511], 22);
}

TEST_F(ProgramFilesTest, ShowListSlotsLoadWithoutTouchingTheGrid) {
  BuildScenes(4);
  auto four = SaveProgram("four", 2);
  editor.NewProgram();
  EXPECT_EQ(files.LoadShowListSlot(four, 19), SlotLoadResult::Loaded);
  EXPECT_EQ(show.showListSlot(19).stepCount, 4);
  EXPECT_EQ(show.showListSlot(19).steps[3].levels[1][0], 104);
  EXPECT_EQ(editor.sceneCount(), 0);
  EXPECT_EQ(files.LoadShowListSlot(four, 20), SlotLoadResult::BadSlot);
  testing::WriteText(folder / "junk.shw", "hello world, no program here");
  EXPECT_EQ(files.LoadShowListSlot(folder / "junk.shw", 0), SlotLoadResult::NotAProgram);
  show.maxStep = 3;
  EXPECT_EQ(files.LoadShowListSlot(four, 0), SlotLoadResult::TooManySteps);
  EXPECT_TRUE(port.Messages().size() == 1u) << "only the save message; the loader never speaks";
}

TEST_F(ProgramFilesTest, ExitSceneHoldsTheOutputAndMaster) {
  show.outputUniverses()[0][9] = 9;
  show.masterLevel = 200;
  show.saveUniverses = 1;
  ASSERT_TRUE(files.WriteExitScene().ok());
  auto bytes = testing::ReadBytes(folder / "TR-Chases" / "Scene_ChVal.dmx");
  ASSERT_EQ(bytes.size(), 513u);
  EXPECT_EQ(bytes[0], 200);
  EXPECT_EQ(bytes[10], 9);
}

}  // namespace
}  // namespace tavir
