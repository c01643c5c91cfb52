#include "console/core/showlist/show_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "common/file_io.h"
#include "console/core/show/program_codec.h"
#include "tests/console/core/showlist/fake_song_player.h"
#include "tests/console/core/support/engine_rig.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::FakeSongPlayer;
using testing::TempDir;

// The engine on a hand-driven clock, the program files, a fake song player and the show list in a
// temporary working folder. Programs written by WriteProgram put level 10 × row on channel 1, so the
// output tells which row plays.
struct ShowListRig : testing::EngineRig {
  TempDir folder;
  ProfileFile settings{folder / "Setting.ini"};
  ProgramFiles files{*show, editor, modes, port, settings, folder.path()};
  FakeSongPlayer player;
  ShowList list{*show, modes, engine, files, settings, port, clock, folder.path()};

  ShowListRig() {
    std::filesystem::create_directories(Chases());
    list.SetSongPlayer(&player);
    engine.SetPeers(&list);
  }

  std::filesystem::path Chases() const { return folder / "TR-Chases"; }

  // A program of one scene (hold 1 s, no fade) with channel 1 at `level`.
  std::filesystem::path WriteProgram(const std::filesystem::path& path, std::uint8_t level) {
    SceneStep step{};
    step.stepNumber = 1;
    step.holdTime = 100;
    step.levels[0][0] = level;
    EXPECT_TRUE(WriteFileAtomically(path, EncodeProgram(std::span<const SceneStep>(&step, 1), 2)).ok());
    return path;
  }
  std::filesystem::path WriteSong(const std::string& name) {
    const std::filesystem::path path = folder / name;
    testing::WriteText(path, "RIFF");
    return path;
  }
  // Row `row` gets the program "P<row>" from the programs folder, through "添加程序".
  void AddProgram(int row) {
    list.SelectRow(row);
    port.QueueOpenFile(
        WriteProgram(Chases() / ("P" + std::to_string(row) + ".shw"), static_cast<std::uint8_t>(10 * row)));
    list.AddProgramCommand();
  }
  void AddSong(int row, const std::string& name) {
    list.SelectRow(row);
    port.QueueOpenFile(WriteSong(name));
    list.AddSongCommand();
  }
  // The level on channel 1 at each of `times`, while the worker runs until the last of them.
  std::vector<int> Levels(const std::vector<std::uint64_t>& times) {
    std::vector<int> levels;
    for (std::uint64_t t : times) clock.At(t, [this, &levels] { levels.push_back(Output(0, 0)); });
    RunWorker(times.back() + 1);
    return levels;
  }
  // Runs the worker until `ms`, where `check` looks at the playing console before it is stopped.
  void PlayUntil(std::uint64_t ms, std::function<void()> check) {
    clock.At(ms, [this, check] {
      check();
      engine.Stop();
    });
    RunWorker(ms + 1);
  }
  std::string LastCall() const { return player.calls.empty() ? "" : player.calls.back(); }
};

class ShowListTest : public ::testing::Test {
 protected:
  ShowListRig rig;
  ShowList& list = rig.list;
};

// --- dialog start and modes

TEST_F(ShowListTest, StartReadsTheModesAndOutOfRangeValuesReadAsZero) {
  ASSERT_TRUE(rig.settings.WriteString("SETUP", "CTRMODE", "2").ok());
  ASSERT_TRUE(rig.settings.WriteString("SETUP", "PLAYMODE", "7").ok());
  ASSERT_TRUE(rig.settings.WriteString("SETUP", "PLAYPRGMODE", "3").ok());
  list.Start();
  EXPECT_EQ(list.syncMode(), SyncMode::Separate);
  EXPECT_EQ(list.musicPlayMode(), MusicPlayMode::LoopOne);
  EXPECT_EQ(list.programPlayMode(), ProgramPlayMode::LoopAll);
  EXPECT_EQ(list.programNumber(), 1);
  EXPECT_EQ(list.songNumber(), 1);
  EXPECT_EQ(list.display().currentRow, 1);
  EXPECT_EQ(list.display().song,
            (SongControls{.play = true, .pause = false, .stop = false, .songBox = true}));
  EXPECT_TRUE(list.display().program.play);
  EXPECT_FALSE(list.display().program.stop);
}

TEST_F(ShowListTest, ChoosingAModeWritesItsKey) {
  list.SetSyncMode(SyncMode::FollowStart);
  list.SetMusicPlayMode(MusicPlayMode::Sequential);
  list.SetProgramPlayMode(ProgramPlayMode::PlayOne);
  EXPECT_EQ(rig.settings.ReadString("SETUP", "CTRMODE", ""), "1");
  EXPECT_EQ(rig.settings.ReadString("SETUP", "PLAYMODE", ""), "2");
  EXPECT_EQ(rig.settings.ReadString("SETUP", "PLAYPRGMODE", ""), "1");
}

TEST_F(ShowListTest, StartReopensTheRememberedList) {
  rig.AddProgram(3);
  list.SaveListCommand();
  const std::filesystem::path saved = rig.Chases() / "ShowList.sml";
  ASSERT_TRUE(std::filesystem::exists(saved));
  ShowListRig again;
  std::filesystem::copy_file(rig.Chases() / "P3.shw", again.Chases() / "P3.shw");
  std::filesystem::copy_file(saved, again.Chases() / "ShowList.sml");
  ASSERT_TRUE(
      again.settings.WriteString("SETUP", "PRGLIST_PATH", (again.Chases() / "ShowList.sml").string()).ok());
  again.list.Start();
  EXPECT_TRUE(again.list.hasProgram(3));
  EXPECT_EQ(again.list.rowTexts(3).programName, "P3");
  EXPECT_EQ(again.show->showListSlot(2).stepCount, 1);
}

// --- lists

TEST_F(ShowListTest, AProgramChosenOutsideTheProgramsFolderReloadsEmpty) {
  std::filesystem::create_directories(rig.folder / "elsewhere");
  list.SelectRow(1);
  rig.port.QueueOpenFile(rig.WriteProgram(rig.folder / "elsewhere" / "Outside.shw", 10));
  list.AddProgramCommand();
  rig.AddProgram(2);
  EXPECT_TRUE(list.hasProgram(1));
  EXPECT_EQ(list.rowTexts(1).programName, "Outside");
  rig.port.QueueSaveFile(rig.Chases() / "show.sml");
  list.SaveListAsCommand();
  ASSERT_TRUE(list.LoadList(rig.Chases() / "show.sml"));
  EXPECT_FALSE(list.hasProgram(1));
  EXPECT_EQ(list.rowTexts(1).programName, "");
  EXPECT_EQ(rig.show->showListSlot(0).stepCount, 0);
  EXPECT_TRUE(list.hasProgram(2));
  EXPECT_EQ(rig.settings.ReadString("SETUP", "PRGLIST_PATH", ""), (rig.Chases() / "show.sml").string());
}

TEST_F(ShowListTest, ProgramNamesWithSeparatorsAreNotLookedUp) {
  // Files that a hostile list could reach by name if names were paths.
  rig.WriteProgram(rig.folder / "Secret.shw", 99);
  std::filesystem::create_directories(rig.Chases() / "sub");
  rig.WriteProgram(rig.Chases() / "sub" / "Inner.shw", 98);
  ShowListTexts texts;
  texts[0].programName = "../Secret";
  texts[1].programName = "sub/Inner";
  texts[2].programName = "sub\\Inner";
  ASSERT_TRUE(WriteFileAtomically(rig.Chases() / "evil.sml", EncodeShowList(texts)).ok());
  ASSERT_TRUE(list.LoadList(rig.Chases() / "evil.sml"));
  for (int row = 1; row <= 3; ++row) {
    EXPECT_FALSE(list.hasProgram(row)) << row;
    EXPECT_EQ(list.rowTexts(row).programName, "") << row;
  }
}

TEST_F(ShowListTest, MissingSongFilesLoseTheirColumnsAndTheTimerTextIsEmptied) {
  ShowListTexts texts;
  texts[0] = {"", "20:00", "Gone", "03:00", (rig.folder / "gone.mp3").string()};
  texts[1] = {"", "", "Here", "01:00", rig.WriteSong("here.wav").string()};
  ASSERT_TRUE(WriteFileAtomically(rig.Chases() / "a.sml", EncodeShowList(texts)).ok());
  ASSERT_TRUE(list.LoadList(rig.Chases() / "a.sml"));
  EXPECT_EQ(list.rowTexts(1), ShowListRowTexts{});
  EXPECT_FALSE(list.hasSong(1));
  EXPECT_TRUE(list.hasSong(2));
  EXPECT_EQ(list.rowTexts(2).songLength, "01:00");
}

TEST_F(ShowListTest, ADamagedListSaysSoAndChangesNothing) {
  rig.AddProgram(1);
  rig.port.QueueSaveFile(rig.Chases() / "good.sml");
  list.SaveListAsCommand();
  ASSERT_TRUE(list.LoadList(rig.Chases() / "good.sml"));
  std::vector<std::uint8_t> cut = testing::ReadBytes(rig.Chases() / "good.sml");
  cut.resize(cut.size() / 2);
  testing::WriteBytes(rig.Chases() / "cut.sml", cut);
  ShowListTexts wrong;
  std::vector<std::uint8_t> bytes = EncodeShowList(wrong);
  bytes[4] = 'X';
  testing::WriteBytes(rig.Chases() / "wrong.sml", bytes);
  for (const char* name : {"cut.sml", "wrong.sml"}) {
    rig.port.Clear();
    rig.port.QueueOpenFile(rig.Chases() / name);
    list.OpenListCommand();
    EXPECT_EQ(rig.port.LastMessage().text, "文件格式错误，或文件已损坏！");
    EXPECT_EQ(rig.port.LastMessage().caption, "信息提示");
    EXPECT_TRUE(list.hasProgram(1));
    EXPECT_EQ(list.listPath(), rig.Chases() / "good.sml");
    EXPECT_EQ(rig.settings.ReadString("SETUP", "PRGLIST_PATH", ""), (rig.Chases() / "good.sml").string());
  }
}

TEST_F(ShowListTest, OpeningAMissingListNamesIt) {
  rig.port.QueueOpenFile(rig.Chases() / "none.sml");
  list.OpenListCommand();
  EXPECT_EQ(rig.port.LastMessage().text, (rig.Chases() / "none.sml").string() + "文件在磁盘上不存在!");
  const FileDialogRequest request = rig.port.FileRequests().front();
  EXPECT_EQ(request.filter, "程序列表(*.sml)|*.sml||");
  EXPECT_EQ(request.startFolder, rig.Chases());
}

TEST_F(ShowListTest, SavingWhenTheListFileWasDeletedWritesShowListSml) {
  rig.AddProgram(4);
  rig.port.QueueSaveFile(rig.Chases() / "mine.sml");
  list.SaveListAsCommand();
  ASSERT_TRUE(list.LoadList(rig.Chases() / "mine.sml"));
  std::filesystem::remove(rig.Chases() / "mine.sml");
  list.SaveListCommand();
  EXPECT_FALSE(std::filesystem::exists(rig.Chases() / "mine.sml"));
  ASSERT_TRUE(std::filesystem::exists(rig.Chases() / "ShowList.sml"));
  EXPECT_EQ(list.listPath(), rig.Chases() / "mine.sml") << "saving does not change the open list";
  Result<ShowListTexts> saved = DecodeShowList(testing::ReadBytes(rig.Chases() / "ShowList.sml"));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value()[3].programName, "P4");
}

TEST_F(ShowListTest, SaveWritesTheOpenListWhenItExists) {
  rig.port.QueueSaveFile(rig.Chases() / "mine.sml");
  list.SaveListAsCommand();
  ASSERT_TRUE(list.LoadList(rig.Chases() / "mine.sml"));
  rig.AddProgram(2);
  list.SaveListCommand();
  EXPECT_FALSE(std::filesystem::exists(rig.Chases() / "ShowList.sml"));
  EXPECT_EQ(DecodeShowList(testing::ReadBytes(rig.Chases() / "mine.sml")).value()[1].programName, "P2");
}

TEST_F(ShowListTest, SaveAsAppendsSmlUnlessTheExtensionIsExactlySml) {
  rig.port.QueueSaveFile(rig.Chases() / "upper.SML");
  list.SaveListAsCommand();
  rig.port.QueueSaveFile(rig.Chases() / "plain");
  list.SaveListAsCommand();
  rig.port.QueueSaveFile(rig.Chases() / "right.sml");
  list.SaveListAsCommand();
  EXPECT_TRUE(std::filesystem::exists(rig.Chases() / "upper.SML.sml"));
  EXPECT_TRUE(std::filesystem::exists(rig.Chases() / "plain.sml"));
  EXPECT_TRUE(std::filesystem::exists(rig.Chases() / "right.sml"));
  const FileDialogRequest request = rig.port.FileRequests().front();
  EXPECT_EQ(request.title, "保存列表");
  EXPECT_EQ(request.filter, "保存列表(*.sml)|*.sml||");
  EXPECT_EQ(rig.settings.ReadString("SETUP", "PRGLIST_PATH", ""), (rig.Chases() / "right.sml").string());
}

TEST_F(ShowListTest, AFailedSaveIsReportedAndLeavesTheOldFile) {
  rig.port.QueueSaveFile(rig.folder / "no such folder" / "x.sml");
  list.SaveListAsCommand();
  EXPECT_EQ(rig.port.LastMessage().text.rfind("保存列表失败！", 0), 0u) << rig.port.LastMessage().text;
  EXPECT_EQ(rig.settings.ReadString("SETUP", "PRGLIST_PATH", ""), "");
}

// --- rows

TEST_F(ShowListTest, RowEditingAsksAndClears) {
  rig.AddProgram(2);
  rig.AddSong(2, "Intro Song.wav");
  EXPECT_EQ(list.rowTexts(2).songName, "Intro Song");
  EXPECT_EQ(list.rowTexts(2).songPath, (rig.folder / "Intro Song.wav").string());
  ASSERT_EQ(rig.player.lengthRequests.size(), 1u);
  rig.player.Answer(205.4);
  EXPECT_EQ(list.rowTexts(2).songLength, "03:25");
  EXPECT_TRUE(rig.player.calls.empty()) << "adding a song does not disturb the one that plays";

  rig.port.QueueAsk(false);
  list.RemoveProgramCommand();
  EXPECT_TRUE(list.hasProgram(2));
  rig.port.QueueAsk(true);
  list.RemoveProgramCommand();
  EXPECT_FALSE(list.hasProgram(2));
  EXPECT_EQ(rig.show->showListSlot(1).stepCount, 0);
  rig.port.QueueAsk(true);
  list.RemoveSongCommand();
  EXPECT_FALSE(list.hasSong(2));
  EXPECT_EQ(list.rowTexts(2), ShowListRowTexts{});
  EXPECT_EQ(rig.port.Questions(),
            (std::vector<std::string>{"你要移除第 2个程序吗？", "你要移除第 2个程序吗？",
                                      "你要移除第 2个程序的歌曲吗？"}));

  rig.AddProgram(5);
  rig.AddSong(7, "b.mp3");
  rig.port.QueueAsk(true);
  list.ClearListCommand();
  EXPECT_EQ(rig.port.Questions().back(), "你要清除所有程序和歌曲吗？ ");
  EXPECT_EQ(list.texts(), ShowListTexts{});
  EXPECT_FALSE(list.hasProgram(5));
  EXPECT_FALSE(list.hasSong(7));
  EXPECT_EQ(rig.show->showListSlot(4).stepCount, 0);
}

TEST_F(ShowListTest, ProgramsWithDotsInTheNameOrACapitalExtensionAreFoundAgainOnReload) {
  const char* files[] = {"Intro..v2.shw", "Show.SHW", "Mixed.sHw"};
  for (int row = 1; row <= 3; ++row) {
    list.SelectRow(row);
    rig.port.QueueOpenFile(rig.WriteProgram(rig.Chases() / files[row - 1], static_cast<std::uint8_t>(row)));
    list.AddProgramCommand();
  }
  list.SaveListCommand();
  ShowListRig again;
  for (const char* file : files) std::filesystem::copy_file(rig.Chases() / file, again.Chases() / file);
  ASSERT_TRUE(again.list.LoadList(rig.Chases() / "ShowList.sml"));
  const char* names[] = {"Intro..v2", "Show", "Mixed"};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(files[row - 1]);
    EXPECT_TRUE(again.list.hasProgram(row));
    EXPECT_EQ(again.list.rowTexts(row).programName, names[row - 1]);
    EXPECT_EQ(again.show->showListSlot(static_cast<std::size_t>(row - 1)).steps[0].levels[0][0], row);
  }
  EXPECT_TRUE(again.port.Messages().empty());
}

TEST_F(ShowListTest, AProgramTheSlotLoaderRefusesSaysWhyInsteadOfPlayingNothing) {
  rig.show->maxStep = 1000;
  testing::WriteText(rig.Chases() / "junk.shw", "junk");
  std::vector<SceneStep> steps(1001);
  for (std::size_t i = 0; i < steps.size(); ++i) steps[i].stepNumber = static_cast<std::uint16_t>(i + 1);
  ASSERT_TRUE(WriteFileAtomically(rig.Chases() / "long.shw", EncodeProgram(steps, 2)).ok());
  struct Case {
    const char* file;
    std::string reason;
  };
  const Case cases[] = {{"junk.shw", "不是场景序列程序，或文件已损坏！"},
                        {"long.shw", "程序的场景数超过最大步数 1000，不能加入列表！"}};
  rig.AddProgram(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto path = rig.Chases() / c.file;
    rig.port.Clear();
    list.SelectRow(1);
    rig.port.QueueOpenFile(path);
    list.AddProgramCommand();
    EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{path.string() + "\n" + c.reason}));
    EXPECT_EQ(list.rowTexts(1).programName, "P1") << "the row keeps its program";
    EXPECT_EQ(rig.show->showListSlot(0).stepCount, 1);
  }

  // A list naming them: the rows come up empty, and the operator is told which and why.
  ShowListTexts texts;
  texts[1].programName = "junk";
  texts[3].programName = "long";
  ASSERT_TRUE(WriteFileAtomically(rig.Chases() / "refused.sml", EncodeShowList(texts)).ok());
  rig.port.Clear();
  ASSERT_TRUE(list.LoadList(rig.Chases() / "refused.sml"));
  EXPECT_EQ(rig.port.Messages(),
            (std::vector<std::string>{"第 2 个程序 " + (rig.Chases() / "junk.shw").string() + "\n" +
                                      cases[0].reason + "\n第 4 个程序 " +
                                      (rig.Chases() / "long.shw").string() + "\n" + cases[1].reason + "\n"}));
  for (int row : {2, 4}) {
    EXPECT_FALSE(list.hasProgram(row)) << row;
    EXPECT_EQ(list.rowTexts(row).programName, "") << row;
  }
}

TEST_F(ShowListTest, OpeningAListAllocatesOnlyTheSlotsOfItsPrograms) {
  rig.AddProgram(3);
  list.SaveListCommand();
  ShowListRig again;
  std::filesystem::copy_file(rig.Chases() / "P3.shw", again.Chases() / "P3.shw");
  ASSERT_TRUE(again.list.LoadList(rig.Chases() / "ShowList.sml"));
  again.port.QueueAsk(true);
  again.list.ClearListCommand();
  for (std::size_t slot = 0; slot < kShowListSlots; ++slot)
    EXPECT_EQ(again.show->showListSlotAllocated(slot), slot == 2) << "slot " << slot;
  EXPECT_EQ(again.show->showListSlot(2).stepCount, 0) << "clearing empties the program's slot";
}

// --- programs

TEST_F(ShowListTest, PlayProgramRefusesAnEmptyRowAndWhileTheRecordedPlayerRuns) {
  list.Start();
  list.PlayProgramCommand();
  EXPECT_EQ(rig.port.LastMessage().text, "当前行无程序，请先添加场景序列程序！");
  rig.AddProgram(1);
  list.SetRecordedPlayerQuery([] { return true; });
  list.PlayProgramCommand();
  EXPECT_EQ(rig.port.LastMessage().text, "请先停止 播放录制的程序！");
  EXPECT_TRUE(rig.modes.IsStopped());
}

TEST_F(ShowListTest, PlayPauseStopProgramSetTheButtonsAndTheEngine) {
  list.Start();
  rig.AddProgram(1);
  rig.AddSong(1, "one.wav");
  list.PlayProgramCommand();
  EXPECT_TRUE(rig.modes.IsPlaying());
  EXPECT_FALSE(rig.engine.listMode());
  EXPECT_EQ(rig.show->playingList.load(), &rig.show->showListSlot(0));
  EXPECT_EQ(list.display().program, (ShowListRequests::ProgramControls{
                                        .play = false, .pause = true, .stop = true, .programBox = false}));
  EXPECT_FALSE(list.display().listEditing);
  EXPECT_EQ(list.programState(), ShowListRequests::ProgramState::Playing);
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load one.wav", "play"}));
  EXPECT_EQ(list.musicState(), MusicState::Playing);

  list.PauseProgramCommand();
  EXPECT_EQ(rig.modes.playState.load(), PlayState::Paused);
  EXPECT_EQ(list.display().program, (ShowListRequests::ProgramControls{
                                        .play = true, .pause = false, .stop = true, .programBox = false}));
  EXPECT_EQ(rig.LastCall(), "pause");
  EXPECT_EQ(list.musicState(), MusicState::Paused);

  list.PlayProgramCommand();
  EXPECT_EQ(rig.LastCall(), "play") << "the paused song resumes";
  list.StopProgramCommand();
  EXPECT_TRUE(rig.modes.IsStopped());
  EXPECT_EQ(list.display().program, (ShowListRequests::ProgramControls{
                                        .play = true, .pause = false, .stop = false, .programBox = true}));
  EXPECT_TRUE(list.display().listEditing);
  EXPECT_EQ(rig.LastCall(), "stop");
  EXPECT_EQ(list.musicState(), MusicState::Stopped);
  EXPECT_EQ(list.display().song,
            (SongControls{.play = true, .pause = false, .stop = false, .songBox = true}));
}

TEST_F(ShowListTest, SyncModeTwoLeavesTheMusicAlone) {
  list.Start();
  rig.AddProgram(1);
  rig.AddSong(1, "one.wav");
  list.SetSyncMode(SyncMode::Separate);
  list.PlayProgramCommand();
  list.PauseProgramCommand();
  list.PlayProgramCommand();
  list.StopProgramCommand();
  EXPECT_TRUE(rig.player.calls.empty());
  list.PlayMusicCommand();
  list.PlayProgramCommand();
  list.StopProgramCommand();
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load one.wav", "play"}));
  EXPECT_EQ(list.musicState(), MusicState::Playing);
}

TEST_F(ShowListTest, SyncModeOneFollowsTheStartOnly) {
  list.Start();
  rig.AddProgram(1);
  rig.AddSong(1, "one.wav");
  list.SetSyncMode(SyncMode::FollowStart);
  list.PlayProgramCommand();
  list.PauseProgramCommand();
  list.StopProgramCommand();
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load one.wav", "play"}));
}

TEST_F(ShowListTest, PlayProgramWhileASongIsPausedResumesThatSong) {
  list.Start();
  rig.AddProgram(1);
  rig.AddProgram(2);
  rig.AddSong(1, "first.wav");
  rig.AddSong(2, "second.wav");
  list.SelectSongNumber(1);
  list.PlayMusicCommand();
  list.PauseMusicCommand();
  list.SelectProgramNumber(2);
  list.PlayProgramCommand();
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load first.wav", "play", "pause", "play"}));
  EXPECT_EQ(rig.player.loaded.filename(), "first.wav");
  EXPECT_EQ(list.display().currentRow, 2);
}

TEST_F(ShowListTest, SequentialModeWithRowsTwoAndFiveStopsAfterFiveAndReturnsToRowOne) {
  list.Start();
  rig.AddProgram(2);
  rig.AddProgram(5);
  list.SetProgramPlayMode(ProgramPlayMode::Sequential);
  list.SelectProgramNumber(2);
  list.PlayProgramCommand();
  EXPECT_EQ(rig.Levels({500, 1500, 2500}), (std::vector<int>{20, 50, 50}));
  EXPECT_TRUE(rig.modes.IsStopped());
  EXPECT_EQ(list.programNumber(), 1);
  EXPECT_EQ(list.songNumber(), 1);
  EXPECT_EQ(list.display().currentRow, 1);
  EXPECT_EQ(rig.show->playingList.load(), &rig.show->showListSlot(0));
  EXPECT_EQ(list.programState(), ShowListRequests::ProgramState::Stopped);
  EXPECT_TRUE(list.display().program.play);
  EXPECT_TRUE(list.display().program.programBox);
  EXPECT_TRUE(list.display().listEditing);
}

TEST_F(ShowListTest, LoopAllWithRowsTwoAndFivePlaysFiveTwiceAroundTheWrap) {
  list.Start();
  rig.AddProgram(2);
  rig.AddProgram(5);
  list.SetProgramPlayMode(ProgramPlayMode::LoopAll);
  list.SelectProgramNumber(2);
  list.PlayProgramCommand();
  std::vector<int> levels;
  for (std::uint64_t t : {500, 1500, 2500, 3500, 4500, 5500})
    rig.clock.At(t, [&] { levels.push_back(rig.Output(0, 0)); });
  rig.PlayUntil(5600, [this] { EXPECT_TRUE(rig.modes.IsPlaying()); });
  EXPECT_EQ(levels, (std::vector<int>{20, 50, 50, 20, 50, 50}));
}

TEST_F(ShowListTest, LoopOnePlaysTheSameProgramAndPlayOneStops) {
  list.Start();
  rig.AddProgram(1);
  rig.AddProgram(2);
  rig.AddSong(1, "one.wav");
  list.PlayProgramCommand();
  std::vector<int> levels;
  for (std::uint64_t t : {500, 1500, 2500}) rig.clock.At(t, [&] { levels.push_back(rig.Output(0, 0)); });
  rig.clock.At(2600, [this] {
    EXPECT_TRUE(rig.modes.IsPlaying());
    list.SetProgramPlayMode(ProgramPlayMode::PlayOne);
  });
  rig.RunWorker(4000);
  EXPECT_EQ(levels, (std::vector<int>{10, 10, 10}));
  EXPECT_TRUE(rig.modes.IsStopped());
  EXPECT_EQ(list.programNumber(), 1);
  EXPECT_TRUE(list.display().listEditing);
  EXPECT_EQ(rig.LastCall(), "stop") << "sync mode 0: the music stops with the program";
  EXPECT_EQ(list.musicState(), MusicState::Stopped);
}

TEST_F(ShowListTest, SequentialModeStartsTheNextRowsSong) {
  list.Start();
  rig.AddProgram(1);
  rig.AddProgram(3);
  rig.AddSong(1, "one.wav");
  rig.AddSong(3, "three.wav");
  list.SetProgramPlayMode(ProgramPlayMode::Sequential);
  list.SelectProgramNumber(1);
  list.PlayProgramCommand();
  rig.PlayUntil(500, [this] {
    EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load one.wav", "play", "load three.wav", "play"}));
    EXPECT_EQ(list.programNumber(), 3);
    EXPECT_EQ(list.songNumber(), 3);
  });
}

TEST_F(ShowListTest, DoubleClickPlaysTheRowWhenSwitchedOn) {
  list.Start();
  rig.AddProgram(4);
  list.DoubleClickRow(4);
  EXPECT_TRUE(rig.modes.IsStopped()) << "the switch is off at start";
  list.SetDoubleClickPlay(true);
  list.DoubleClickRow(3);
  EXPECT_EQ(rig.port.LastMessage().text, "当前行无程序，请先添加场景序列程序！");
  list.DoubleClickRow(4);
  EXPECT_TRUE(rig.modes.IsPlaying());
  EXPECT_EQ(list.programNumber(), 4);
  EXPECT_EQ(rig.show->playingList.load(), &rig.show->showListSlot(3));
  EXPECT_EQ(list.display().currentRow, 4);
}

// --- music

TEST_F(ShowListTest, MusicButtons) {
  list.Start();
  list.PlayMusicCommand();
  EXPECT_EQ(rig.port.LastMessage().text, "当前程序无歌曲，请先添加歌曲！");
  rig.AddSong(1, "one.wav");
  list.SelectSongNumber(1);
  list.PlayMusicCommand();
  EXPECT_EQ(list.display().song,
            (SongControls{.play = false, .pause = true, .stop = true, .songBox = false}));
  list.PauseMusicCommand();
  EXPECT_EQ(list.display().song,
            (SongControls{.play = true, .pause = false, .stop = true, .songBox = false}));
  list.PlayMusicCommand();
  list.StopMusicCommand();
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load one.wav", "play", "pause", "play", "stop"}));
  EXPECT_EQ(list.display().song,
            (SongControls{.play = true, .pause = false, .stop = false, .songBox = true}));
}

TEST_F(ShowListTest, SequentialMusicSkipsRowsWithoutSongsAndStopsAfterTwenty) {
  list.Start();
  rig.AddSong(18, "a.wav");
  rig.AddSong(20, "b.wav");
  list.SetMusicPlayMode(MusicPlayMode::Sequential);
  list.SelectSongNumber(18);
  list.PlayMusicCommand();
  rig.player.Finish();
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(list.songNumber(), 19);
  EXPECT_EQ(list.display().currentRow, 19);
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(list.songNumber(), 20);
  EXPECT_EQ(rig.player.loaded.filename(), "b.wav");
  rig.player.Finish();
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(list.musicState(), MusicState::Stopped);
}

TEST_F(ShowListTest, LoopAllMusicWrapsToRowOne) {
  list.Start();
  rig.AddSong(1, "a.wav");
  rig.AddSong(20, "b.wav");
  list.SetMusicPlayMode(MusicPlayMode::LoopAll);
  list.SelectSongNumber(20);
  list.PlayMusicCommand();
  rig.player.Finish();
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(list.songNumber(), 1);
  EXPECT_EQ(rig.player.loaded.filename(), "a.wav");
  EXPECT_EQ(rig.player.state, SongState::Playing);
}

TEST_F(ShowListTest, LoopOneMusicPlaysAgainAndPlayOneStops) {
  list.Start();
  rig.AddSong(1, "a.wav");
  list.PlayMusicCommand();
  rig.player.Finish();
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load a.wav", "play", "play"}));
  list.SetMusicPlayMode(MusicPlayMode::PlayOne);
  rig.player.Finish();
  EXPECT_EQ(list.musicState(), MusicState::Stopped);
  EXPECT_EQ(list.display().song.play, true);
  EXPECT_EQ(list.songNumber(), 1);
  for (int i = 0; i < 4; ++i) list.Tick({});
  EXPECT_EQ(rig.LastCall(), "stop");
}

TEST_F(ShowListTest, TickShowsPositionStepsAndClock) {
  list.Start();
  rig.AddSong(1, "a.wav");
  list.PlayMusicCommand();
  rig.player.position = 62.5;
  list.Tick({.hour = 9, .minute = 5, .second = 7});
  EXPECT_EQ(list.display().positionText, "01:02 .500");
  EXPECT_EQ(list.display().sliderPosition, 62);
  EXPECT_EQ(list.display().clockText, "");
  for (int i = 0; i < 3; ++i) list.Tick({.hour = 9, .minute = 5, .second = 7});
  EXPECT_EQ(list.display().clockText, "09:05:07");
  EXPECT_EQ(list.display().stepText, "1/0");
  rig.player.Finish();
  EXPECT_EQ(list.display().positionText, "00:00 .000");
  EXPECT_EQ(list.display().sliderPosition, 0);
}

TEST_F(ShowListTest, SliderSeeksOnlyALoadedSongAndVolumeIsUpsideDown) {
  list.SeekSong(30);
  EXPECT_TRUE(rig.player.calls.empty());
  rig.AddSong(1, "a.wav");
  list.PlayMusicCommand();
  list.SeekSong(30);
  EXPECT_EQ(rig.LastCall(), "seek 30");
  list.SetVolumeSlider(25);
  EXPECT_EQ(rig.player.volume, 75);
  EXPECT_EQ(list.VolumeSlider(), 25);
}

// --- keys

TEST_F(ShowListTest, KeysActOnPlaybackStartedHere) {
  list.Start();
  rig.AddProgram(1);
  rig.AddSong(1, "a.wav");
  list.SetSyncMode(SyncMode::Separate);
  list.KeyPressed(ShowListKey::Space);
  EXPECT_TRUE(rig.modes.IsPlaying());
  list.KeyPressed(ShowListKey::Space);
  EXPECT_EQ(rig.modes.playState.load(), PlayState::Paused);
  list.KeyPressed(ShowListKey::Space);
  EXPECT_TRUE(rig.modes.IsPlaying());
  list.KeyPressed(ShowListKey::Escape);
  EXPECT_TRUE(rig.modes.IsStopped());

  list.KeyPressed(ShowListKey::Digit1);
  EXPECT_EQ(list.musicState(), MusicState::Playing);
  list.KeyPressed(ShowListKey::Digit1);
  EXPECT_EQ(rig.player.calls.size(), 2u) << "1 does nothing while the music plays";
  list.KeyPressed(ShowListKey::Digit2);
  EXPECT_EQ(list.musicState(), MusicState::Paused);
  list.KeyPressed(ShowListKey::Digit2);
  EXPECT_EQ(rig.player.calls.size(), 3u);
  list.KeyPressed(ShowListKey::Digit3);
  EXPECT_EQ(list.musicState(), MusicState::Stopped);
}

TEST_F(ShowListTest, KeysLeaveTheConsolesOwnPlaybackAlone) {
  list.Start();
  rig.Load({{100, 0, {1}}});
  rig.engine.Play();
  ASSERT_TRUE(rig.modes.IsPlaying());
  list.KeyPressed(ShowListKey::Space);
  list.KeyPressed(ShowListKey::Escape);
  EXPECT_TRUE(rig.modes.IsPlaying());
  EXPECT_TRUE(rig.engine.listMode());
}

// --- the engine's music follow and the requests

TEST_F(ShowListTest, TheConsolesPlayPauseAndStopFollowTheMusicNumber) {
  list.Start();
  rig.AddSong(3, "three.wav");
  rig.Load({{100, 0, {1}}});
  rig.engine.SetMusicNumber(3);
  rig.engine.Play();
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load three.wav", "play"}));
  EXPECT_EQ(list.display().program, (ShowListRequests::ProgramControls{
                                        .play = false, .pause = false, .stop = false, .programBox = false}));
  rig.engine.Pause();
  EXPECT_EQ(rig.LastCall(), "pause");
  rig.engine.Play();
  EXPECT_EQ(rig.LastCall(), "play") << "Play after Pause resumes the song";
  EXPECT_EQ(rig.player.calls.size(), 4u);
  rig.engine.Stop();
  EXPECT_EQ(rig.LastCall(), "stop");
  EXPECT_EQ(list.display().program, (ShowListRequests::ProgramControls{
                                        .play = true, .pause = false, .stop = false, .programBox = true}));
}

TEST_F(ShowListTest, RequestsObeyTheSyncMode) {
  list.Start();
  rig.AddSong(2, "two.wav");
  ShowListRequests& requests = list;
  requests.StartMusic(1);
  EXPECT_TRUE(rig.player.calls.empty()) << "row 1 has no song";
  requests.StartMusic(2);
  requests.PauseMusic(2);
  requests.ResumeMusic(2);
  requests.StopMusic(2);
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load two.wav", "play", "pause", "play", "stop"}));
  rig.player.calls.clear();
  list.SetSyncMode(SyncMode::FollowStart);
  requests.StartMusic(2);
  requests.PauseMusic(2);
  requests.StopMusic(2);
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load two.wav", "play"}));
  rig.player.calls.clear();
  list.SetSyncMode(SyncMode::Separate);
  requests.StartMusic(2);
  requests.ResumeMusic(2);
  EXPECT_TRUE(rig.player.calls.empty());
}

TEST_F(ShowListTest, RequestsSetTheProgramControlsAndState) {
  list.Start();
  ShowListRequests& requests = list;
  const ShowListRequests::ProgramControls locked{
      .play = false, .pause = false, .stop = true, .programBox = false};
  requests.SetProgramControls(locked);
  requests.SetProgramState(ShowListRequests::ProgramState::Paused);
  EXPECT_EQ(list.display().program, locked);
  EXPECT_EQ(list.programState(), ShowListRequests::ProgramState::Paused);
}

// The engine's thread changes the playing list at once and leaves the window's part to the list's
// own thread.
TEST_F(ShowListTest, ProgramEndOnTheEngineThreadHandsTheWindowPartOver) {
  list.Start();
  rig.AddProgram(1);
  rig.AddProgram(2);
  rig.AddSong(2, "two.wav");
  list.SetProgramPlayMode(ProgramPlayMode::Sequential);
  list.PlayProgramCommand();
  std::deque<std::function<void()>> queued;
  list.SetDispatcher([&queued](std::function<void()> work) { queued.push_back(std::move(work)); });
  std::thread engineThread([this] { list.EndOfProgram(); });
  engineThread.join();
  EXPECT_EQ(rig.show->playingList.load(), &rig.show->showListSlot(1));
  EXPECT_EQ(list.programNumber(), 2);
  EXPECT_EQ(list.display().currentRow, 1) << "nothing of the window changed on the engine's thread";
  EXPECT_TRUE(rig.player.calls.empty());
  ASSERT_EQ(queued.size(), 1u);
  queued.front()();
  EXPECT_EQ(list.display().currentRow, 2);
  EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"load two.wav", "play"}));
  list.SetDispatcher(nullptr);
  rig.engine.Stop();
}

}  // namespace
}  // namespace tavir
