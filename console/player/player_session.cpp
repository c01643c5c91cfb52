/*
 * Plays one file or one timer command at a time on a console. It sends each to the console's scene
 * engine, recorded player or show list, and remembers which one in source_ so that Playing,
 * Paused, Pause and Resume ask the right player. PlayScene, PlayRecorded, PlayList, SpecialScene
 * and Blackout each call StopAll first. StopAll ends any run and waits briefly for the engine to
 * leave its loop. The run commands record run_, runNumber_ and runSceneProgram_ once their first
 * program starts. Turn then calls NextInRun when that program is neither playing nor paused. A
 * restart command stops everything and calls the restart callback.
 */
#include "console/player/player_session.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "common/file_io.h"
#include "console/core/timers/timer_commands.h"

namespace tavir {
namespace {

// How long a stopped engine may take to leave its loop before a new program is loaded under it.
constexpr auto kEngineIdleLimit = std::chrono::milliseconds(500);
// Step hold and fade times are multiplied by this to get milliseconds in CurrentLengthMs.
constexpr int kHundredthMs = 10;

// Program 7 of scene type gives "program 7 (.shw)"; used only in log lines.
std::string ProgramName(int number, bool sceneProgram) {
  return "program " + std::to_string(number) + (sceneProgram ? " (.shw)" : " (.drd)");
}

}  // namespace

// The locator's folder is taken from this console once, here.
PlayerSession::PlayerSession(Console& console, PlayerOperatorPort& port, PlayerLog& log,
                             std::function<void()> restart)
    : console_(console),
      port_(port),
      log_(log),
      restart_(std::move(restart)),
      programs_(console.programFolder() / kChasesFolder) {}

// Scene programs and show lists both report through the console's play modes. kNone is never
// playing; it is set while a start is under way and after a stop, blackout, special scene or
// restart.
bool PlayerSession::Playing() const {
  switch (source_) {
    case Source::kScene:
    case Source::kList:
      return console_.modes().IsPlaying();
    case Source::kRecorded:
      return console_.player().state() == RecordedPlayer::State::kPlaying;
    case Source::kNone:
      break;
  }
  return false;
}

bool PlayerSession::Paused() const {
  switch (source_) {
    case Source::kScene:
    case Source::kList:
      return console_.modes().playState.load() == PlayState::Paused;
    case Source::kRecorded:
      return console_.player().state() == RecordedPlayer::State::kPaused;
    case Source::kNone:
      break;
  }
  return false;
}

// A recorded program gives its stored total. A scene program sums hold plus fade over the edited
// list's steps, times 10: steps of 300+100 and 200+0 give 6000 ms. Show lists and kNone give 0.
std::uint64_t PlayerSession::CurrentLengthMs() const {
  if (source_ == Source::kRecorded) return console_.player().info().totalMs;
  if (source_ != Source::kScene) return 0;
  const SceneList& list = console_.show().editedList();
  std::uint64_t length = 0;
  for (std::uint32_t i = 0; i < list.stepCount; ++i) {
    // The multiply by 10 is done in 64 bits.
    length += static_cast<std::uint64_t>(list.steps[i].holdTime + list.steps[i].fadeTime) * kHundredthMs;
  }
  return length;
}

// Polls every millisecond until the engine is not busy or 500 ms have passed. Reaching the limit
// is not reported, so the caller may go on while the engine is still busy.
void PlayerSession::WaitForEngineIdle() {
  const auto limit = std::chrono::steady_clock::now() + kEngineIdleLimit;
  while (console_.engine().engineBusy() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PlayerSession::StopAll() {
  // Cleared first, so Turn starts no next program for a run stopped here.
  run_ = Run::kNone;
  if (!console_.modes().IsStopped()) console_.engine().Stop();
  if (console_.player().state() != RecordedPlayer::State::kStopped) console_.player().StopButton();
  if (console_.showList().musicState() != MusicState::Stopped) console_.showList().StopMusicCommand();
  WaitForEngineIdle();
}

// Chooses the player by lower-cased extension, so "A.SHW" plays as a scene program. An unknown
// type is logged and returns false without stopping what plays.
bool PlayerSession::PlayFile(const std::filesystem::path& file, bool loop) {
  const std::string extension = LowerCaseExtension(file);
  bool played = false;
  if (extension == ".shw") {
    played = PlayScene(file, loop);
  } else if (extension == ".drd") {
    played = PlayRecorded(file, loop);
  } else if (extension == ".sml") {
    played = PlayList(file, loop);
  } else {
    log_.Write(LogLevel::Error, file.string() + ": not a program, recorded program or show list");
    return false;
  }
  if (!played) {
    log_.Write(LogLevel::Error, file.string() + " cannot be played; skipped");
    return false;
  }
  log_.Write(LogLevel::Info, "playing " + file.string() + (loop ? " in a loop" : " once"));
  return true;
}

bool PlayerSession::PlayScene(const std::filesystem::path& file, bool loop) {
  StopAll();
  // Cleared before the read, so a failed read leaves Playing and Paused false instead of reporting
  // the old program.
  source_ = Source::kNone;
  if (!console_.files().ReadProgram(file)) return false;
  current_ = file;
  loop_ = loop;
  source_ = Source::kScene;
  // The loop flag is set on the engine before Play; the result is whether the engine reports
  // playing right after.
  console_.engine().SetLoopEnabled(loop);
  console_.engine().Play();
  return Playing();
}

bool PlayerSession::PlayRecorded(const std::filesystem::path& file, bool loop) {
  StopAll();
  source_ = Source::kNone;
  // The port is told which file to give the open dialog before the open button is pressed. A port
  // message written meanwhile, a player left closed, or a different path opened all count as
  // failure.
  const int messagesBefore = port_.messages();
  port_.ChooseNext(file);
  console_.player().OpenButton();
  if (port_.messages() != messagesBefore || !console_.player().isOpen() ||
      console_.player().info().path != file) {
    return false;
  }
  current_ = file;
  loop_ = loop;
  source_ = Source::kRecorded;
  // Stops at the end exactly when it does not loop.
  console_.player().SetStopAtEnd(!loop);
  console_.player().PlayButton();
  return Playing();
}

bool PlayerSession::PlayList(const std::filesystem::path& file, bool loop) {
  StopAll();
  source_ = Source::kNone;
  ShowList& list = console_.showList();
  if (!list.LoadList(file)) return false;
  int first = 0;
  // Walks from the last row down to 1, so first ends as the lowest row holding a program. 0 means
  // the list has none, and nothing plays.
  for (int row = static_cast<int>(kShowListRows); row >= 1; --row) {
    if (list.hasProgram(row)) first = row;
  }
  if (first == 0) return false;
  current_ = file;
  loop_ = loop;
  source_ = Source::kList;
  list.SetProgramPlayMode(loop ? ProgramPlayMode::LoopAll : ProgramPlayMode::Sequential);
  list.SelectProgramNumber(first);
  list.PlayProgramCommand();
  return Playing();
}

// Looks the number up among files of the given type; a missing number is logged with the folder
// searched.
bool PlayerSession::PlayNumber(int number, bool sceneProgram, bool loop) {
  const auto file = programs_.Find(number, sceneProgram);
  if (!file) {
    log_.Write(LogLevel::Error, ProgramName(number, sceneProgram) + " is not in " +
                                    (console_.programFolder() / kChasesFolder).string() + "; skipped");
    return false;
  }
  return PlayFile(*file, loop);
}

// Only a playing source pauses. The recorded player's play button is pressed both here and in
// Resume.
void PlayerSession::Pause() {
  if (!Playing()) return;
  if (source_ == Source::kScene) console_.engine().Pause();
  if (source_ == Source::kRecorded) console_.player().PlayButton();
  if (source_ == Source::kList) console_.showList().PauseProgramCommand();
}

void PlayerSession::Resume() {
  if (!Paused()) return;
  if (source_ == Source::kScene) console_.engine().Play();
  if (source_ == Source::kRecorded) console_.player().PlayButton();
  if (source_ == Source::kList) console_.showList().PlayProgramCommand();
}

// Loads a scene program and recalls its first row as a still look. source_ stays kNone, so the
// look counts as neither playing nor paused.
void PlayerSession::SpecialScene(int program) {
  StopAll();
  source_ = Source::kNone;
  const auto file = programs_.Find(program, true);
  if (!file || !console_.files().ReadProgram(*file)) {
    log_.Write(LogLevel::Error, ProgramName(program, true) + " has no scene to show; skipped");
    return;
  }
  current_ = file;
  console_.engine().RecallRow(1);
}

// Zeros every output universe under the output mutex, then sends output once, so the dark frame
// goes out with nothing playing.
void PlayerSession::Blackout() {
  StopAll();
  source_ = Source::kNone;
  {
    std::lock_guard lock(console_.show().outputMutex);
    for (auto& universe : console_.show().outputUniverses()) universe.fill(0);
  }
  console_.pump().SendOutput();
}

void PlayerSession::RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) {
  RunCommand(entry.entry.command, entry.entry.program, entry.entry.sceneProgram, lateSeconds);
}

void PlayerSession::RunCommand(std::uint8_t code, int program, bool sceneProgram, std::int64_t lateSeconds) {
  // run_ is set only after PlayNumber succeeds, because PlayNumber's StopAll clears it; a missing
  // first program starts no run.
  const auto startRun = [&](Run run) {
    if (!PlayNumber(program, sceneProgram, false)) return;
    run_ = run;
    runSceneProgram_ = sceneProgram;
    runNumber_ = program;
  };
  // The stored code goes through TimerCommandShown before matching. A value that matches no case
  // leaves the switch for the log line at the end.
  switch (static_cast<TimerCode>(TimerCommandShown(code))) {
    case TimerCode::kPlay:
      // Play on the paused program resumes it; current_ is compared with the file the number finds
      // now.
      if (Paused() && current_ == programs_.Find(program, sceneProgram)) {
        Resume();
        return;
      }
      [[fallthrough]];
    case TimerCode::kPlaySingle:
      // Started late, a program no longer than its lateness is stopped again: 90 s late against a
      // 60000 ms program stops it. A length of 0, as for a show list, counts as over for any
      // positive lateness.
      if (PlayNumber(program, sceneProgram, false) && lateSeconds > 0 &&
          static_cast<std::uint64_t>(lateSeconds) * 1000 >= CurrentLengthMs()) {
        // Started after its end: a once-only program that is over by now stays over.
        StopAll();
        log_.Write(LogLevel::Info, ProgramName(program, sceneProgram) + " was over before now; not played");
      }
      return;
    case TimerCode::kPause:
      Pause();
      return;
    case TimerCode::kStop:
      StopAll();
      return;
    case TimerCode::kLoopAll:
      startRun(Run::kLoopAll);
      return;
    case TimerCode::kLoopSingle:
      // Loops one program through its player; no run is recorded, and any run is ended by the stop
      // inside PlayNumber.
      PlayNumber(program, sceneProgram, true);
      return;
    case TimerCode::kSequential:
      startRun(Run::kSequential);
      return;
    case TimerCode::kLoopRandom:
      startRun(Run::kLoopRandom);
      return;
    case TimerCode::kSpecialScene:
      // Only a .shw program holds the row that SpecialScene recalls.
      if (!sceneProgram) {
        log_.Write(LogLevel::Error, "a special scene comes from a .shw program; entry skipped");
        return;
      }
      SpecialScene(program);
      return;
    case TimerCode::kBlackout:
      Blackout();
      return;
    // With no restart callback this only stops.
    case TimerCode::kRestart:
      StopAll();
      source_ = Source::kNone;
      if (restart_) restart_();
      return;
  }
  log_.Write(LogLevel::Error, "timer command " + std::to_string(code) + " is not known; entry skipped");
}

// Play resumes a paused program. When nothing plays, it replays current_ with its last loop
// setting. Before anything was played it does nothing.
void PlayerSession::Control(ControlCommand command) {
  switch (command) {
    case ControlCommand::Play:
      if (Paused()) {
        Resume();
      } else if (!Playing() && current_) {
        PlayFile(*current_, loop_);
      }
      return;
    case ControlCommand::Pause:
      Pause();
      return;
    case ControlCommand::Stop:
      StopAll();
      return;
  }
}

// Five programs with the last at index 2 draw from 0..3, and a draw of 2 or 3 becomes 3 or 4, so
// each other program is equally likely. A single program, or a number not in the list, draws over
// all of them. all must not be empty.
const NumberedProgram& PlayerSession::PickOtherThan(const std::vector<NumberedProgram>& all, int number) {
  // One draw among the others: the program that just played is left out of the range and stepped over.
  const auto just = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.number == number; });
  const bool leaveOut = all.size() > 1 && just != all.end();
  std::uniform_int_distribution<std::size_t> pick(0, all.size() - (leaveOut ? 2 : 1));
  std::size_t index = pick(random_);
  if (leaveOut && index >= static_cast<std::size_t>(just - all.begin())) ++index;
  return all[index];
}

void PlayerSession::NextInRun() {
  const auto all = programs_.All(runSceneProgram_);
  // Each program is tried once per turn, so a run of damaged files cannot spin.
  for (std::size_t attempt = 0; attempt < all.size(); ++attempt) {
    const NumberedProgram* next = nullptr;
    if (run_ == Run::kLoopRandom) {
      next = &PickOtherThan(all, runNumber_);
    } else {
      // Sequential and loop-all take the lowest number above the last one. Past the highest,
      // loop-all wraps to the lowest and sequential ends.
      const auto later =
          std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.number > runNumber_; });
      if (later != all.end()) {
        next = &*later;
      } else if (run_ == Run::kLoopAll) {
        next = &all.front();
      }
    }
    if (next == nullptr) break;
    runNumber_ = next->number;
    // Saved around PlayFile because its StopAll clears the run; runNumber_ has already moved past
    // a file that fails.
    const Run run = run_;
    if (PlayFile(next->path, false)) {
      run_ = run;
      return;
    }
    run_ = run;
  }
  // Reached when nothing is left or every attempt failed; an empty folder ends the run at once.
  log_.Write(LogLevel::Info, "the run of programs has ended");
  run_ = Run::kNone;
}

// The recorded player's display ticks every turn. A run moves on only when its program is neither
// playing nor paused, so a paused run waits.
void PlayerSession::Turn() {
  console_.player().DisplayTick();
  if (run_ != Run::kNone && !Playing() && !Paused()) NextInRun();
}

}  // namespace tavir
