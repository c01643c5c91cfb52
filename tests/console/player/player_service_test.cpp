/*
 * Runs PlayerService in process on the rig's fake box, with its real engine clock and a hand-set
 * schedule clock. Each test builds a player from Host() and a PlayRequest and calls Start. It then
 * drives the player by Turn (directly or through TurnUntil), by timer command codes through the
 * session's RunCommand, by control words, by Reload or by posted work. The checks are the loaded
 * file, the play and pause state, channel 1 of universe 0, the fake box's frames and open counts,
 * and the log text. The fixture writes three long programs so that nothing ends mid-test unless a
 * test rewrites them.
 */
#include "console/player/player_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/drd/drd_writer.h"
#include "tests/console/player/player_rig.h"

namespace tavir {
namespace {

using testing::PlayerRig;
using testing::TimerAt;
using testing::TurnUntil;

constexpr std::uint16_t kLongHold = 60000;  // ten minutes: the program plays on through the test

class PlayerServiceTest : public ::testing::Test, protected PlayerRig {
 protected:
  // Program numbers find files by their leading digits: program 1 is "001 Morning.shw".
  PlayerServiceTest() {
    // Two scenes: played once, the engine stops as it reaches the last one.
    WriteProgram("001 Morning.shw", {{kLongHold, 0, 11}, {kLongHold, 0, 11}});
    WriteProgram("002.shw", {{kLongHold, 0, 22}, {kLongHold, 0, 22}});
    WriteProgram("003.shw", {{kLongHold, 0, 33}, {kLongHold, 0, 33}});
  }
  // Gives an empty string when nothing is loaded, so comparisons also work before any program.
  std::string Current(PlayerService& player) {
    const auto& current = player.session().current();
    return current ? current->filename().string() : "";
  }
};

TEST_F(PlayerServiceTest, PlaysAProgramOnceToTheBoxWithItsLevelsAndFadeThenEnds) {
  // Scene one holds 200 for 5 hundredths; scene two fades to 100 over 20 hundredths, so some
  // frames between them should carry levels in between.
  WriteProgram("fade.shw", {{5, 0, 200}, {5, 20, 100}});
  PlayerService player(Host(), PlayRequest{Chases("fade.shw"), false});
  player.Start();
  ASSERT_TRUE(TurnUntil(player, [&] { return player.Finished(); })) << logText.str();
  std::vector<int> sent;
  // Channel 1 of each frame the fake box got for universe 0, in the order it was sent.
  for (const auto& frame : device.FramesOf(0)) sent.push_back(frame.levels[0]);
  const auto at = [&](int level) { return std::find(sent.begin(), sent.end(), level); };
  ASSERT_NE(at(200), sent.end());
  ASSERT_NE(at(100), sent.end());
  // find returns the first match, so iterator order stands for time order: the first 200 must come
  // before the first 100.
  EXPECT_LT(at(200), at(100));
  // At least one level strictly between 100 and 200, somewhere between those two first matches,
  // shows a fade rather than a jump.
  EXPECT_TRUE(std::any_of(at(200), at(100), [](int level) { return level > 100 && level < 200; }))
      << "the second scene fades in";
  EXPECT_TRUE(Logged("<6>playing " + Chases("fade.shw").string() + " once"));
}

TEST_F(PlayerServiceTest, StopLeavesTheOutputsDarkAndTheBoxClosed) {
  PlayerService player(Host(), PlayRequest{Chases("002.shw"), true});
  player.Start();
  // Waits until 22 has really been output, so the dark frame checked below follows a lit one.
  ASSERT_TRUE(TurnUntil(player, [&] { return Output(player.console(), 0) == 22; }));
  player.Stop();
  ASSERT_FALSE(device.FramesOf(0).empty());
  EXPECT_EQ(device.FramesOf(0).back().levels[0], 0);
  EXPECT_EQ(device.closes, 1);
}

TEST_F(PlayerServiceTest, EachTimerCommandDoesItsWork) {
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  PlayerSession& session = player.session();
  Console& console = player.console();
  struct Step {
    std::uint8_t code;
    int program;
    const char* current;  // the program loaded afterwards
    bool playing;
    bool paused;
    int channel1;  // -1: not checked
  };
  // Each row runs on the state the previous row left, so the order matters. After code 1 on
  // program 2 it plays at 22; code 2 pauses it and code 1 resumes it. Code 3 stops it but keeps it
  // loaded. Codes 9 and 10 leave 003 loaded and not playing, with channel 1 at 33 and then 0.
  const Step steps[] = {
      {1, 2, "002.shw", true, false, 22},  {2, 2, "002.shw", false, true, 22},
      {1, 2, "002.shw", true, false, 22},  {3, 2, "002.shw", false, false, -1},
      {7, 3, "003.shw", true, false, 33},  {0, 1, "001 Morning.shw", true, false, 11},
      {5, 2, "002.shw", true, false, 22},  {9, 3, "003.shw", false, false, 33},
      {10, 3, "003.shw", false, false, 0},
  };
  for (const Step& s : steps) {
    session.RunCommand(s.code, s.program, true);
    const std::string label = "command " + std::to_string(s.code);
    EXPECT_EQ(Current(player), s.current) << label;
    EXPECT_EQ(session.Playing(), s.playing) << label;
    EXPECT_EQ(session.Paused(), s.paused) << label;
    // A row with -1 checks no level, as after code 3.
    if (s.channel1 >= 0) {
      EXPECT_TRUE(TurnUntil(player, [&] { return Output(console, 0) == s.channel1; })) << label;
    }
    // Codes 5 and 7 both load and play; only the engine's loop flag tells them apart, on for 5 and
    // off for 7.
    if (s.code == 5 || s.code == 7) {
      EXPECT_EQ(console.engine().loopEnabled(), s.code == 5) << label;
    }
  }
  // Three refused commands, each checked only by its log line: an unknown code, a program number
  // with no file, and code 9 with the third argument false, which selects a non-.shw program.
  session.RunCommand(42, 1, true);
  EXPECT_TRUE(Logged("<3>timer command 42 is not known; entry skipped"));
  session.RunCommand(1, 8, true);
  EXPECT_TRUE(Logged("<3>program 8 (.shw) is not in"));
  session.RunCommand(9, 1, false);
  EXPECT_TRUE(Logged("<3>a special scene comes from a .shw program"));
}

TEST_F(PlayerServiceTest, RunsOfProgramsMoveOnAtEachEnd) {
  // One scene of 5 hundredths each, so each program ends at once and the run moves on well within
  // TurnUntil's two seconds.
  WriteProgram("001 Morning.shw", {{5, 0, 11}});
  WriteProgram("002.shw", {{5, 0, 22}});
  WriteProgram("003.shw", {{5, 0, 33}});
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  PlayerSession& session = player.session();
  // Records the loaded file each time it changes, starting from what is loaded now, until count
  // names are seen or two seconds pass.
  const auto order = [&](std::size_t count) {
    std::vector<std::string> seen{Current(player)};
    TurnUntil(player, [&] {
      if (Current(player) != seen.back()) seen.push_back(Current(player));
      return seen.size() >= count;
    });
    return seen;
  };
  session.RunCommand(6, 2, true);  // sequential from 2: 2, 3, then the run ends
  EXPECT_EQ(order(2), (std::vector<std::string>{"002.shw", "003.shw"}));
  EXPECT_TRUE(TurnUntil(player, [&] { return Logged("<6>the run of programs has ended"); }));
  EXPECT_FALSE(session.Playing());
  session.RunCommand(4, 2, true);  // loop all from 2: 2, 3, 1, 2
  EXPECT_EQ(order(4), (std::vector<std::string>{"002.shw", "003.shw", "001 Morning.shw", "002.shw"}));
  // A fixed seed makes the random order the same on every run.
  session.SeedRandom(7);
  session.RunCommand(8, 1, true);  // random: never the same twice in a row
  const auto random = order(5);
  ASSERT_EQ(random.size(), 5u);
  for (std::size_t i = 1; i < random.size(); ++i) EXPECT_NE(random[i], random[i - 1]);
  // Code 3 with program 0 stops the random run.
  session.RunCommand(3, 0, true);
  EXPECT_FALSE(session.Playing());
}

// With two programs, a random run has one choice each time: the other. It must make it every time,
// and never end on its own.
TEST_F(PlayerServiceTest, ARandomRunOfTwoProgramsAlternatesAndGoesOn) {
  std::filesystem::remove(Chases("003.shw"));
  WriteProgram("001 Morning.shw", {{3, 0, 11}});
  WriteProgram("002.shw", {{3, 0, 22}});
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  // Every "<6>playing " line in the log so far, one per program start, in order.
  const auto played = [&] {
    std::vector<std::string> files;
    std::istringstream lines(logText.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("<6>playing ")) files.push_back(line);
    }
    return files;
  };
  for (unsigned seed = 1; seed <= 4; ++seed) {
    player.session().SeedRandom(seed);
    // Only lines after this count: 16 more starts, with 20 seconds allowed, and each must differ
    // from the one before it.
    const std::size_t before = played().size();
    player.session().RunCommand(8, 1, true);
    EXPECT_TRUE(TurnUntil(
        player, [&] { return played().size() >= before + 16; }, std::chrono::seconds(20)))
        << "seed " << seed << ":\n"
        << logText.str();
    const auto files = played();
    for (std::size_t i = before + 1; i < files.size(); ++i)
      EXPECT_NE(files[i], files[i - 1]) << "seed " << seed;
    EXPECT_FALSE(Logged("the run of programs has ended")) << "seed " << seed;
    // Stops the run so the next seed starts a run of its own.
    player.session().RunCommand(3, 0, true);
  }
}

TEST_F(PlayerServiceTest, ARecordedProgramPlaysToTheBox) {
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(Chases("004.drd"), 25, 1, true).ok());
  // Four frames with channel 1 at 40, 41, 42 and 43; the output test waits for the last one.
  for (int frame = 0; frame < 4; ++frame) {
    std::array<DrdUniverse, 1> universes{};
    universes[0][0] = static_cast<std::uint8_t>(40 + frame);
    ASSERT_EQ(writer.WriteFrame(universes), DrdWriteResult::kOk);
  }
  ASSERT_TRUE(writer.Finish().ok());
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  // With the third argument false, program 4 is found as the recording 004.drd.
  player.session().RunCommand(5, 4, false);
  EXPECT_EQ(Current(player), "004.drd");
  EXPECT_TRUE(player.session().Playing()) << logText.str();
  EXPECT_TRUE(TurnUntil(player, [&] { return Output(player.console(), 0) == 43; }));
  EXPECT_EQ(player.session().CurrentLengthMs(), 100u);
}

TEST_F(PlayerServiceTest, AShowListPlaysItsProgramsInTurn) {
  // first ends after two 5-hundredth scenes, while second holds for minutes, so the list is still
  // playing at the end and Finished stays false.
  WriteProgram("first.shw", {{5, 0, 61}, {5, 0, 61}});
  WriteProgram("second.shw", {{kLongHold, 0, 62}, {kLongHold, 0, 62}});
  // Names go in without ".shw"; WriteShowList fills rows from row 1.
  testing::WriteShowList(Chases("evening.sml"), {"first", "second"});
  PlayerService player(Host(), PlayRequest{Chases("evening.sml"), false});
  player.Start();
  EXPECT_TRUE(player.session().Playing()) << logText.str();
  EXPECT_TRUE(TurnUntil(player, [&] { return Output(player.console(), 0) == 61; }));
  EXPECT_TRUE(TurnUntil(player, [&] { return Output(player.console(), 0) == 62; }))
      << "then the list's next program";
  EXPECT_FALSE(player.Finished());
}

TEST_F(PlayerServiceTest, ShowListWorkQueuedForAConsoleThatAReloadReplacedIsDropped) {
  PlayerService player(Host(), PlayRequest{Chases("002.shw"), true});
  player.Start();
  // The engine's thread tells the show list something; the player's thread has not run it yet.
  std::thread engineThread([&] { player.console().showList().ConsolePlayPaused(1); });
  engineThread.join();
  // The reload falls between queuing the work and the Turn that would run it, which is the order
  // under test.
  player.Reload();
  player.Turn();  // under AddressSanitizer, work run on the old show list is a use after free
  EXPECT_TRUE(player.session().Playing());
}

TEST_F(PlayerServiceTest, ADamagedProgramIsSkippedWithALogLine) {
  // Program 5 is a short text rather than a program. Loading it after 002 started shows that the
  // bad file also stops what was playing.
  std::ofstream(Chases("005.shw")) << "TAVIR-10 and then nothing";
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  player.session().RunCommand(1, 2, true);
  player.session().RunCommand(1, 5, true);
  EXPECT_FALSE(player.session().Playing());
  EXPECT_TRUE(Logged(Chases("005.shw").string() + " cannot be played; skipped")) << logText.str();
}

TEST_F(PlayerServiceTest, FollowsTheWeekScheduleFromTheMiddleOfAShow) {
  // Monday: program 1 loops from 09:00, program 2 plays at 10:00:00, everything stops at 10:00:20.
  WriteTimerList(TimerListKind::kWeekday, 1,
                 {TimerAt(9, 0, 0, 5, 1), TimerAt(10, 0, 0, 5, 2), TimerAt(10, 0, 20, 3, 0)});
  // The rig's schedule clock starts at 09:59:50 on a Monday, inside the 09:00 entry.
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  EXPECT_EQ(Current(player), "001 Morning.shw") << "start-up at 09:59:50 plays what holds then";
  EXPECT_TRUE(player.session().Playing());
  // Now 09:59:59, one second short of the 10:00:00 entry, so 001 still plays.
  clock.Pass(9);
  player.Turn();
  EXPECT_EQ(Current(player), "001 Morning.shw");
  clock.Pass(1);
  player.Turn();
  EXPECT_EQ(Current(player), "002.shw");
  EXPECT_TRUE(TurnUntil(player, [&] { return Output(player.console(), 0) == 22; }));
  // Now 10:00:20, when the stop entry falls due.
  clock.Pass(20);
  player.Turn();
  EXPECT_FALSE(player.session().Playing());
}

TEST_F(PlayerServiceTest, AReloadReadsTheSchedulesAgainAndPlaysWhatHoldsNow) {
  WriteTimerList(TimerListKind::kWeekday, 1, {TimerAt(9, 0, 0, 5, 1)});
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  EXPECT_EQ(Current(player), "001 Morning.shw");
  // The rewritten list takes effect only once Reload reads it.
  WriteTimerList(TimerListKind::kWeekday, 1, {TimerAt(9, 0, 0, 5, 3)});
  player.Reload();
  EXPECT_EQ(Current(player), "003.shw");
  EXPECT_TRUE(player.session().Playing());
  EXPECT_EQ(device.opens, 2) << "a new console, with the settings read again";
  EXPECT_TRUE(Logged("<5>reading the settings and schedules again"));
}

TEST_F(PlayerServiceTest, ARestartEntryStartsOverWithWhatHolds) {
  // Code 255 at 09:59:55 is the restart entry, five seconds after the clock's start.
  WriteTimerList(TimerListKind::kWeekday, 1, {TimerAt(9, 0, 0, 5, 1), TimerAt(9, 59, 55, 255, 0)});
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  clock.Pass(5);
  // The first Turn at the restart only stops; the next Turn opens the box a second time and plays
  // program 1, which the 09:00 entry gives.
  player.Turn();
  EXPECT_FALSE(player.session().Playing()) << "the restart stops first";
  player.Turn();
  EXPECT_EQ(device.opens, 2);
  EXPECT_EQ(Current(player), "001 Morning.shw");
  EXPECT_TRUE(player.session().Playing());
}

TEST_F(PlayerServiceTest, ControlWordsPauseResumeAndStopWhatPlays) {
  PlayerService player(Host(), PlayRequest{Chases("003.shw"), true});
  player.Start();
  PlayerSession& session = player.session();
  session.Control(ControlCommand::Pause);
  EXPECT_TRUE(session.Paused());
  session.Control(ControlCommand::Play);
  EXPECT_TRUE(session.Playing());
  session.Control(ControlCommand::Stop);
  EXPECT_FALSE(session.Playing());
  // Play after Stop starts the loaded program again.
  session.Control(ControlCommand::Play);
  EXPECT_TRUE(session.Playing()) << "play after stop plays the program again";
}

TEST_F(PlayerServiceTest, WorkPostedFromAnotherThreadRunsOnThePlayersTurn) {
  PlayerService player(Host(), PlayRequest{});
  player.Start();
  // The posted work waits in the queue until the player's next Turn on this thread.
  std::thread remote([&] { player.commands().Post([&] { player.session().RunCommand(1, 2, true); }); });
  remote.join();
  EXPECT_FALSE(player.session().Playing());
  player.Turn();
  EXPECT_EQ(Current(player), "002.shw");
}

}  // namespace
}  // namespace tavir
