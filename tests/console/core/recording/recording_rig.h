#pragma once

// The recorder and the player on a hand-driven clock, a fake box, a scripted operator, a show list
// that remembers what it was asked, and a wall clock the test sets.

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "console/core/base/setting_keys.h"
#include "console/core/output/output_pump.h"
#include "console/core/recording/dmx_recorder.h"
#include "console/core/recording/rec_play_clock.h"
#include "console/core/recording/recorded_player.h"
#include "tests/console/core/support/fake_dmx_device.h"
#include "tests/console/core/support/manual_clock.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

// Every request in order, as short words: "start 3", "pause 3", "resume 3", "stop 3",
// "controls play|pause|stop|box" (the enabled ones), "state 0".
class SpyShowList : public ShowListRequests {
 public:
  void StartMusic(int row) override { Add("start " + std::to_string(row)); }
  void ResumeMusic(int row) override { Add("resume " + std::to_string(row)); }
  void PauseMusic(int row) override { Add("pause " + std::to_string(row)); }
  void StopMusic(int row) override { Add("stop " + std::to_string(row)); }
  void SetProgramControls(const ProgramControls& c) override {
    std::string enabled;
    if (c.play) enabled += "play|";
    if (c.pause) enabled += "pause|";
    if (c.stop) enabled += "stop|";
    if (c.programBox) enabled += "box|";
    if (!enabled.empty()) enabled.pop_back();
    Add("controls " + enabled);
  }
  void SetProgramState(ProgramState state) override {
    Add("state " + std::to_string(static_cast<int>(state)));
  }

  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  void Add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// 2024-01-31 14:05:09 local time.
inline std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The show data is large (every show-list slot) and the recorder and player use only its universes:
// one for the whole program, its universes cleared for every rig.
inline ShowData& SharedShowData() {
  static ShowData show;
  return show;
}

struct RecordingRig {
  TempDir folder;
  ShowData* show = &SharedShowData();
  ConsoleModes modes;
  InterfaceStatus status;
  FakeDmxDevice device;
  OutputPump pump{*show, modes, status, device};
  ScriptedOperator port;
  ManualClock timer;
  RecPlayClock clock{timer};
  SpyShowList showList;
  ProfileFile settings{folder / kSettingsFileName};
  std::time_t wallTime = LocalTimeOf(2024, 1, 31, 14, 5, 9);
  int faderRefreshes = 0;
  DmxRecorder recorder{
      RecorderLinks{*show, modes, clock, showList, port, folder.path(), [this] { return wallTime; }}};
  RecordedPlayer player{PlayerLinks{*show, modes, pump, clock, showList, port, settings, folder.path(),
                                    [this] { ++faderRefreshes; }, [this] { return timer.now(); }}};

  RecordingRig() {
    for (auto& universe : show->outputUniverses()) universe.fill(0);
    for (auto& universe : show->inputUniverses()) universe.fill(0);
    show->masterLevel = 255;
    status.knownModel = true;
    std::filesystem::create_directories(folder / kChasesFolder);
  }

  UniverseBuffer& Output(int u) { return show->outputUniverses()[u]; }
  UniverseBuffer& Input(int u) { return show->inputUniverses()[u]; }
  std::filesystem::path Chases(const std::string& name) const { return folder / kChasesFolder / name; }
};

}  // namespace tavir::testing
