#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "console/core/show/scene_list.h"
#include "console/core/show/universe_buffer.h"

namespace tavir {

inline constexpr std::size_t kShowListSlots = 20;
inline constexpr int kDefaultMaxStep = 1000;
inline constexpr int kLowestMaxStep = 1000;
inline constexpr int kHighestMaxStep = static_cast<int>(kSceneListCapacity);

using UniverseBank = std::array<UniverseBuffer, kConsoleUniverses>;

// Per-channel display data of universes 0 and 1, written by the fixture patch and shown over the faders.
struct ChannelMetadata {
  template <typename T>
  using PerChannel = std::array<std::array<T, kChannelsPerUniverse>, kSceneUniverses>;

  PerChannel<std::string> channelLabels;  // "%d" of the 1-based channel at start-up
  PerChannel<std::uint16_t> channelIconCodes{};
  PerChannel<std::uint8_t> faderColourMark{};  // 0 none, 1 or 2 alternating between patched fixtures

  ChannelMetadata();
  void ResetLabels();
};

// What the console holds for the whole run: the universes, the edited program and the show-list
// programs. The universes and the edited program are allocated, zero-filled, when the console is
// built; a show-list slot (3 MB each) the first time it is asked for, so a console or a render that
// never uses the show list does not zero 60 MB. No operation allocates per step.
struct ShowData {
  ShowData();

  UniverseBank& outputUniverses() { return *outputs_; }
  UniverseBank& inputUniverses() { return *inputs_; }
  SceneList& editedList() { return *edited_; }
  // Show-list slot `slot` (0-based), zero-filled on first use. Callable from any thread; the
  // reference stays valid for the life of the ShowData.
  SceneList& showListSlot(std::size_t slot);
  // Whether slot `slot` has been asked for yet, which is what it costs.
  bool showListSlotAllocated(std::size_t slot) const;
  // Empties slot `slot`; a slot never asked for is empty already and stays unallocated.
  void ClearShowListSlot(std::size_t slot);

  // The list the playback engine plays: the edited list or one of the show-list slots.
  std::atomic<const SceneList*> playingList{nullptr};

  // Held while output or input universes are written or copied whole, so no reader sees a torn universe.
  std::mutex outputMutex;
  std::atomic<std::uint8_t> masterLevel{255};

  std::uint8_t currentUniverse = 0;  // the universe the faders and the grid's channel columns show
  // Universes of the connected device (1 or 2), kept by the status poll; read by playback on the worker.
  std::atomic<int> universeCount{1};
  int programUniverses = 1;          // universes stored in the last program file read
  int saveUniverses = 2;             // universes the next program or scene save writes
  int maxStep = kDefaultMaxStep;     // bound of inserts, pastes and programs opened
  int firstChannel = 0;              // 0-based channel of the first fader
  ChannelMetadata channels;

 private:
  std::unique_ptr<UniverseBank> outputs_;
  std::unique_ptr<UniverseBank> inputs_;
  std::unique_ptr<SceneList> edited_;
  mutable std::mutex slotsMutex_;
  std::array<std::unique_ptr<SceneList>, kShowListSlots> slots_;
};

}  // namespace tavir
