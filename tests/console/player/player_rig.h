#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "console/core/playback/deadline_pacer.h"
#include "console/core/show/program_codec.h"
#include "console/core/showlist/show_list_file.h"
#include "console/core/timers/timer_list_file.h"
#include "console/player/player_service.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/console/player/fake_schedule_clock.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

// A scene of a test program: hold and fade in hundredths and the level of channel 1.
struct PlayerScene {
  std::uint16_t hold;
  std::uint16_t fade;
  std::uint8_t channel1;
};

// A whole player in a temporary working folder on a fake box, with the console's real clock (its
// programs run in real time, so tests use short scenes) and a hand-set schedule clock.
struct PlayerRig {
  TempDir folder;
  FakeDmxDevice device;
  DeadlinePacer engineClock;
  FakeScheduleClock clock{At(2026, 12, 14, 9, 59, 50)};  // a Monday
  std::ostringstream logText;
  PlayerLog log{logText};

  std::filesystem::path Chases(const std::string& name) const { return folder / "TR-Chases" / name; }

  void WriteProgram(const std::string& name, const std::vector<PlayerScene>& scenes) {
    std::vector<SceneStep> steps(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      steps[i] = SceneStep{};
      steps[i].holdTime = scenes[i].hold;
      steps[i].fadeTime = scenes[i].fade;
      steps[i].levels[0][0] = scenes[i].channel1;
    }
    std::filesystem::create_directories(folder / "TR-Chases");
    const auto bytes = EncodeProgram(steps, 1);
    ASSERT_TRUE(WriteFileAtomically(Chases(name), std::span<const std::uint8_t>(bytes)).ok());
  }
  void WriteTimerList(TimerListKind kind, int number, const std::vector<TimerEntry>& entries) {
    std::filesystem::create_directories(folder / "Timer");
    const auto bytes = EncodeTimerList(TimerList{kind, entries});
    ASSERT_TRUE(WriteFileAtomically(folder / "Timer" / StandardTimerFileName(kind, number),
                                    std::span<const std::uint8_t>(bytes))
                    .ok());
  }

  PlayerRig() {
    device.SetConnected(true);
    device.SetIdentity("HALDOR-1024T", "HD1024T-000001", 0x0102);
  }

  PlayerHost Host() {
    PlayerHost host{folder.path(), device, engineClock, engineClock, clock, log};
    host.boxOpenSettle = std::chrono::milliseconds(0);
    return host;
  }

  // Universe 0 as the engine's thread last left it.
  std::uint8_t Output(Console& console, int channel) const {
    std::lock_guard lock(console.show().outputMutex);
    return console.show().outputUniverses()[0][static_cast<std::size_t>(channel)];
  }
  bool Logged(const std::string& text) const { return logText.str().find(text) != std::string::npos; }
};

// Turns the player until `done` holds, for at most `most` of real time.
inline bool TurnUntil(PlayerService& player, const std::function<bool()>& done,
                      std::chrono::seconds most = std::chrono::seconds(2)) {
  const auto limit = std::chrono::steady_clock::now() + most;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    player.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline TimerEntry TimerAt(int hour, int minute, int second, std::uint8_t command, int program,
                          bool scene = true) {
  TimerEntry entry;
  entry.hour = static_cast<std::uint8_t>(hour);
  entry.minute = static_cast<std::uint8_t>(minute);
  entry.second = static_cast<std::uint8_t>(second);
  entry.command = command;
  entry.program = static_cast<std::uint16_t>(program);
  entry.sceneProgram = scene;
  return entry;
}

}  // namespace tavir::testing

namespace tavir::testing {

// A show list of programs (by name, without ".shw") and songs (full paths), row by row from row 1.
inline void WriteShowList(const std::filesystem::path& path, const std::vector<std::string>& programs,
                          const std::vector<std::filesystem::path>& songs = {}) {
  ShowListTexts rows{};
  for (std::size_t i = 0; i < programs.size(); ++i) rows[i].programName = programs[i];
  for (std::size_t i = 0; i < songs.size(); ++i) {
    rows[i].songPath = songs[i].string();
    rows[i].songName = songs[i].stem().string();
  }
  const auto bytes = EncodeShowList(rows);
  ASSERT_TRUE(WriteFileAtomically(path, std::span<const std::uint8_t>(bytes)).ok());
}

}  // namespace tavir::testing
