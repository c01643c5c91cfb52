#include "console/core/network/received_levels.h"

#include <algorithm>
#include <mutex>

namespace tavir {

void ReceivedLevels::Apply(std::size_t target, std::span<const std::uint8_t> levels) {
  if (target >= kSceneUniverses) return;
  UniverseBuffer universe;
  {
    std::lock_guard lock(links_.show.outputMutex);
    UniverseBuffer& output = links_.show.outputUniverses()[target];
    std::copy_n(levels.begin(), std::min(levels.size(), output.size()), output.begin());
    universe = output;
  }
  links_.device.SetDmxUx(static_cast<std::uint8_t>(target), universe.data());
}

void ReceivedLevels::Applied() {
  if (events_ && links_.playback.fadersFollow() && !links_.status.windowMinimised.load())
    events_->RefreshFaders();
}

}  // namespace tavir
