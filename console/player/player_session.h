#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "console/core/console.h"
#include "console/core/control/control_message.h"
#include "console/player/player_log.h"
#include "console/player/player_operator_port.h"
#include "console/player/program_locator.h"
#include "console/player/schedule_runner.h"

namespace tavir {

// The timer commands, by the code an entry stores.
enum class TimerCode : std::uint8_t {
  kPlay = 1,
  kPause = 2,
  kStop = 3,
  kLoopAll = 4,
  kLoopSingle = 5,
  kSequential = 6,
  kPlaySingle = 7,
  kLoopRandom = 8,
  kSpecialScene = 9,
  kBlackout = 10,
  kRestart = 255,
};

// What the player plays, on one console: a program (".shw"), a recorded program (".drd") or a show
// list (".sml"), once or looping; and the timer commands on numbered programs, including the runs of
// programs some of them start (one after another, looping, in random order). Runs on the player's
// thread; Turn moves a run on when its program has ended.
class PlayerSession final : public ScheduleTarget {
 public:
  // `restart` is what a restart entry does besides stopping (read the settings and schedules again).
  PlayerSession(Console& console, PlayerOperatorPort& port, PlayerLog& log,
                std::function<void()> restart = {});

  // Plays `file` by its type; false (with a log line) when it cannot be played.
  bool PlayFile(const std::filesystem::path& file, bool loop);
  void RunEntry(const ScheduledEntry& entry, std::int64_t lateSeconds) override;
  void RunCommand(std::uint8_t code, int program, bool sceneProgram, std::int64_t lateSeconds = 0);
  // play, pause and stop from outside: resume or start again what was last played.
  void Control(ControlCommand command);
  // Stops whatever plays and ends any run.
  void StopAll();
  // One turn of the player's loop.
  void Turn();

  // --- state
  const std::optional<std::filesystem::path>& current() const { return current_; }
  bool Playing() const;
  bool Paused() const;
  // The length of the program loaded last, in milliseconds (0 when unknown).
  std::uint64_t CurrentLengthMs() const;
  void SeedRandom(unsigned seed) { random_.seed(seed); }

 private:
  enum class Source { kNone, kScene, kRecorded, kList };
  enum class Run { kNone, kSequential, kLoopAll, kLoopRandom };

  bool PlayScene(const std::filesystem::path& file, bool loop);
  bool PlayRecorded(const std::filesystem::path& file, bool loop);
  bool PlayList(const std::filesystem::path& file, bool loop);
  bool PlayNumber(int number, bool sceneProgram, bool loop);
  void Pause();
  void Resume();
  void SpecialScene(int program);
  void Blackout();
  void NextInRun();
  // A program of `all` (not empty) at random, other than program `number` unless it is the only one.
  const NumberedProgram& PickOtherThan(const std::vector<NumberedProgram>& all, int number);
  void WaitForEngineIdle();

  Console& console_;
  PlayerOperatorPort& port_;
  PlayerLog& log_;
  std::function<void()> restart_;
  ProgramLocator programs_;
  Source source_ = Source::kNone;
  std::optional<std::filesystem::path> current_;
  bool loop_ = false;
  Run run_ = Run::kNone;
  bool runSceneProgram_ = true;
  int runNumber_ = 0;
  std::minstd_rand random_{std::random_device{}()};
};

}  // namespace tavir
