#include "console/core/playback/playback_settings.h"

#include <algorithm>
#include <array>

#include "console/core/base/setting_keys.h"

namespace tavir {
namespace {

constexpr const char* kTrue = "TRUE";
constexpr const char* kFalse = "FALSE";
constexpr const char* kSceneFilter = "场景文件(*.dmx)|*.dmx||";
constexpr const char* kOpenSceneTitle = "打开场景";

}  // namespace

PlaybackSettings::PlaybackSettings(PlaybackEngine& engine, ProgramFiles& files, ShowData& show,
                                   ProfileFile& settings, OperatorPort& port)
    : engine_(engine), files_(files), show_(show), settings_(settings), port_(port) {}

void PlaybackSettings::Load() {
  // Anything but "FALSE" keeps the faders following; anything but "TRUE" leaves the pause scene off.
  engine_.SetFadersFollow(settings_.ReadString(kSetupSection, kFadersFollowKey, kTrue) != kFalse);
  engine_.SetPauseSceneEnabled(settings_.ReadString(kSetupSection, kPauseSceneEnabledKey, kFalse) == kTrue);
  const std::string path = settings_.ReadString(kSetupSection, kPauseScenePathKey, "");
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error) && LoadPauseScene(path) && events_) {
    events_->PauseScenePathChanged(path);
  }
}

bool PlaybackSettings::LoadPauseScene(const std::filesystem::path& path) {
  std::array<std::uint8_t, 2 * kChannelsPerUniverse> levels{};
  std::uint8_t master = show_.masterLevel.load();
  if (!files_.ReadScene(path, levels, master).ok()) return false;
  UniverseBuffer universe0{};
  UniverseBuffer universe1{};
  std::copy_n(levels.begin(), kChannelsPerUniverse, universe0.begin());
  std::copy_n(levels.begin() + kChannelsPerUniverse, kChannelsPerUniverse, universe1.begin());
  engine_.SetPauseSceneLevels(universe0, universe1);
  show_.masterLevel.store(master);
  return true;
}

void PlaybackSettings::SetPauseSceneCommand(bool on) {
  engine_.SetPauseSceneEnabled(on);
  if (!on) {
    (void)settings_.WriteString(kSetupSection, kPauseSceneEnabledKey, kFalse);
    return;
  }
  (void)settings_.WriteString(kSetupSection, kPauseSceneEnabledKey, kTrue);
  auto path = port_.ChooseOpenFile(FileDialogRequest{kSceneFilter, kOpenSceneTitle, files_.ChasesFolder(), false});
  if (!path) return;
  (void)settings_.WriteString(kSetupSection, kPauseScenePathKey, path->string());
  if (events_) events_->PauseScenePathChanged(path->string());
  LoadPauseScene(*path);
}

void PlaybackSettings::SetFadersFollowCommand(bool on) {
  engine_.SetFadersFollow(on);
  (void)settings_.WriteString(kSetupSection, kFadersFollowKey, on ? kTrue : kFalse);
}

}  // namespace tavir
