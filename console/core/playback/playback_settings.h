#pragma once

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "console/core/base/console_events.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/show/program_files.h"

namespace tavir {

// The playback options kept in the settings file: the pause scene ("ENPAUSESCENE", "SETSCENEPATH")
// and whether the faders follow playback ("SETBAR").
class PlaybackSettings {
 public:
  PlaybackSettings(PlaybackEngine& engine, ProgramFiles& files, ShowData& show, ProfileFile& settings,
                   OperatorPort& port);

  void SetEvents(ConsoleEvents* events) { events_ = events; }

  // Start-up: the options as stored, and the pause scene when its file exists.
  void Load();
  // Check box "暂停时，调用特定场景:".
  void SetPauseSceneCommand(bool on);
  // Check box "播放时推杆同步显示".
  void SetFadersFollowCommand(bool on);

 private:
  bool LoadPauseScene(const std::filesystem::path& path);

  PlaybackEngine& engine_;
  ProgramFiles& files_;
  ShowData& show_;
  ProfileFile& settings_;
  OperatorPort& port_;
  ConsoleEvents* events_ = nullptr;
};

}  // namespace tavir
