#include "console/core/output/ola/ola_settings.h"

#include <string>

namespace tavir {
namespace {

int UniverseOrDefault(int stored, int fallback) {
  if (stored == kOlaNoUniverse || (stored >= 0 && stored <= kOlaHighestUniverse)) return stored;
  return fallback;
}

}  // namespace

void LoadOlaSettings(const ProfileFile& file, OlaSettings& settings) {
  settings.enabled = file.ReadInt(kOlaSection, kOlaEnabledKey, 0) != 0;
  settings.universe1 = UniverseOrDefault(file.ReadInt(kOlaSection, kOlaUniverse1Key, 1), 1);
  settings.universe2 = UniverseOrDefault(file.ReadInt(kOlaSection, kOlaUniverse2Key, 2), 2);
  const int port = file.ReadInt(kOlaSection, kOlaPortKey, kOlaDefaultPort);
  settings.port = static_cast<std::uint16_t>(port > 0 && port <= 65535 ? port : kOlaDefaultPort);
  settings.inputEnabled = file.ReadInt(kOlaSection, kOlaInputEnabledKey, 0) != 0;
  const int inputUniverse = file.ReadInt(kOlaSection, kOlaInputUniverseKey, 1);
  settings.inputUniverse = inputUniverse >= 0 && inputUniverse <= kOlaHighestUniverse ? inputUniverse : 1;
  settings.inputTarget = file.ReadInt(kOlaSection, kOlaInputTargetKey, 1) == 2 ? 1 : 0;
}

Status SaveOlaSettings(const OlaSettings& settings, ProfileFile& file) {
  const std::pair<const char*, int> values[] = {{kOlaEnabledKey, settings.enabled.load() ? 1 : 0},
                                                {kOlaUniverse1Key, settings.universe1.load()},
                                                {kOlaUniverse2Key, settings.universe2.load()},
                                                {kOlaPortKey, settings.port.load()},
                                                {kOlaInputEnabledKey, settings.inputEnabled.load() ? 1 : 0},
                                                {kOlaInputUniverseKey, settings.inputUniverse.load()},
                                                {kOlaInputTargetKey, settings.inputTarget.load() + 1}};
  for (const auto& [key, value] : values) {
    if (Status written = file.WriteString(kOlaSection, key, std::to_string(value)); !written) return written;
  }
  return Status::Ok();
}

}  // namespace tavir
