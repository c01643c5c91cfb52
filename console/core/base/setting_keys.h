#pragma once

namespace tavir {

// Sections and keys of "Setting.ini" in the program folder.
inline constexpr char kSettingsFileName[] = "Setting.ini";
inline constexpr char kSetupSection[] = "SETUP";
inline constexpr char kProgramPathKey[] = "PRG_PATH";
inline constexpr char kMaxStepKey[] = "MAX_STEP";
// Playback: the pause scene and whether the faders follow playback ("TRUE" / "FALSE").
inline constexpr char kPauseSceneEnabledKey[] = "ENPAUSESCENE";
inline constexpr char kPauseScenePathKey[] = "SETSCENEPATH";
inline constexpr char kFadersFollowKey[] = "SETBAR";
// The access string the 3D visualiser library expects when its feed starts.
inline constexpr char kVisualiserAccessKey[] = "MEVP_ACCESS";
inline constexpr char kVisualiserAccessDefault[] = "MEVP3D";

// Folder of programs, scenes, venues and recordings under the program folder.
inline constexpr char kChasesFolder[] = "TR-Chases";
// The levels on the output when the console last closed.
inline constexpr char kExitSceneFileName[] = "Scene_ChVal.dmx";

}  // namespace tavir
