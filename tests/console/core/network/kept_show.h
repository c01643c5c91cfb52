#pragma once

#include <cstring>
#include <memory>

#include "console/core/show/show_data.h"
#include "tests/console/core/support/engine_rig.h"

namespace tavir::testing {

// One show kept for the whole test program. A new ShowData allocates and zeroes scene lists of 3 MB
// each, which made every rig of a table of cases slow (under the sanitizers most of all); rigs take
// the kept one, reset to exactly what a new show holds, and give it back.
class KeptShow {
 public:
  static std::unique_ptr<ShowData> Take() {
    std::unique_ptr<ShowData>& kept = Kept();
    if (!kept) return std::make_unique<ShowData>();
    std::unique_ptr<ShowData> show = std::move(kept);
    ResetToNew(*show);
    return show;
  }
  static void GiveBack(std::unique_ptr<ShowData> show) { Kept() = std::move(show); }

 private:
  static std::unique_ptr<ShowData>& Kept() {
    static std::unique_ptr<ShowData> kept;
    return kept;
  }

  // Every field as ShowData's constructor leaves it.
  static void ResetToNew(ShowData& show) {
    static_assert(sizeof(ShowData) == 36136, "ShowData changed: reset its new fields here too");
    show.outputUniverses() = UniverseBank{};
    show.inputUniverses() = UniverseBank{};
    std::memset(static_cast<void*>(&show.editedList()), 0, sizeof(SceneList));
    show.editedList().channelsPerUniverse = kChannelsPerUniverse;
    for (std::size_t slot = 0; slot < kShowListSlots; ++slot) {
      std::memset(static_cast<void*>(&show.showListSlot(slot)), 0, sizeof(SceneList));
    }
    show.playingList = &show.editedList();
    show.masterLevel = 255;
    show.currentUniverse = 0;
    show.universeCount = 1;
    show.programUniverses = 1;
    show.saveUniverses = 2;
    show.maxStep = kDefaultMaxStep;
    show.firstChannel = 0;
    show.channels = ChannelMetadata();
  }
};

// The playback rig on the kept show.
struct KeptShowRig : EngineRig {
  KeptShowRig() : EngineRig(KeptShow::Take()) {}
  ~KeptShowRig() { KeptShow::GiveBack(std::move(show)); }
  KeptShowRig(const KeptShowRig&) = delete;
  KeptShowRig& operator=(const KeptShowRig&) = delete;
};

}  // namespace tavir::testing
