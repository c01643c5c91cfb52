#include "console/core/show/show_data.h"

namespace tavir {

ChannelMetadata::ChannelMetadata() { ResetLabels(); }

void ChannelMetadata::ResetLabels() {
  for (auto& universe : channelLabels) {
    for (std::size_t channel = 0; channel < universe.size(); ++channel) universe[channel] = std::to_string(channel + 1);
  }
}

ShowData::ShowData()
    : outputs_(std::make_unique<UniverseBank>()),
      inputs_(std::make_unique<UniverseBank>()),
      edited_(std::make_unique<SceneList>()) {
  // make_unique value-initialises: every level, step and count starts at zero.
  edited_->channelsPerUniverse = kChannelsPerUniverse;
  playingList.store(edited_.get());
}

SceneList& ShowData::showListSlot(std::size_t slot) {
  std::lock_guard lock(slotsMutex_);
  std::unique_ptr<SceneList>& list = slots_.at(slot);
  if (!list) list = std::make_unique<SceneList>();
  return *list;
}

bool ShowData::showListSlotAllocated(std::size_t slot) const {
  std::lock_guard lock(slotsMutex_);
  return slots_.at(slot) != nullptr;
}

void ShowData::ClearShowListSlot(std::size_t slot) {
  std::lock_guard lock(slotsMutex_);
  if (const std::unique_ptr<SceneList>& list = slots_.at(slot)) list->stepCount = 0;
}

}  // namespace tavir
