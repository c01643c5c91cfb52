#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixture_type.h"
#include "common/operator_port.h"
#include "console/core/show_data.h"

namespace tavir {

inline constexpr std::size_t kPatchSlots = 1024;
// Start addresses from here on leave no room for a fixture: adding stops and labelling ends there.
inline constexpr int kLastUsableStartAddress = 511;
inline constexpr int kHighestAddCount = 512;

inline constexpr std::string_view kPatchMessageCaption = "信息提示";
inline constexpr std::string_view kTooManyFixturesText = "灯具过多了哦！";
inline constexpr std::string_view kChooseAModelText = "你还没选中灯具，请先选中1种灯具！";

// One slot of the patch: a copy of a library model at a universe and start address.
struct PatchedFixture {
  std::uint8_t used = 0;
  std::int32_t number = 0;  // slot position + 1 while used
  std::string libraryName;  // file title of the model's ".trt" file
  std::uint8_t universe = 0;
  std::uint16_t startAddress = 1;  // 1-based
  FixtureType fixture;

  bool operator==(const PatchedFixture&) const = default;
};

// What a free slot holds.
PatchedFixture FreePatchSlot();

// The two texts of one row of the patched-fixture list ("DMX地址" and "灯具").
struct PatchListRow {
  std::string address;
  std::string fixture;
  bool operator==(const PatchListRow&) const = default;
};

// The console's fixture patch: 1024 slots, the add settings, the list rows the add/remove window
// shows, and the label pass that writes the channel labels, icons and colour marks over the faders.
// patchedCount always equals the number of used slots.
class FixturePatch {
 public:
  FixturePatch(ChannelMetadata& channels, OperatorPort& port, std::filesystem::path workingFolder);

  // Called after a patch reset (the selection empties) and after fixtures were added (the
  // selection tree is rebuilt).
  void SetResetHook(std::function<void()> hook) { resetHook_ = std::move(hook); }
  void SetAddedHook(std::function<void()> hook) { addedHook_ = std::move(hook); }

  const PatchedFixture& slot(std::size_t index) const { return (*slots_)[index]; }
  int patchedCount() const { return patchedCount_; }
  const PatchListRow& listRow(std::size_t index) const { return (*rows_)[index]; }

  // --- add settings, as the add fixture window sets them; each returns the value the field shows
  int addCount() const { return addCount_; }
  int addUniverse() const { return addUniverse_; }
  int nextAddress(int universe) const { return nextAddress_[static_cast<std::size_t>(universe & 1)]; }
  bool autoCreateGroup() const { return autoCreateGroup_; }
  int SetAddCount(int typed);
  int StepAddCount(bool up);
  int SetStartAddress(int typed);
  // `shown` is the universe as the operator sees it (1 or 2).
  int SetAddUniverse(int shown);
  int StepAddUniverse(bool up);
  // Kept for the window; nothing acts on it.
  void SetAutoCreateGroup(bool on) { autoCreateGroup_ = on; }

  // --- commands
  // The models in the library folder (file titles of its ".trt" files, in the order the folder
  // lists them); the folder is made when it is missing.
  std::vector<std::string> ListLibraryModels() const;
  // "添加--->": whether the add fixture window may open for `model` (the library item chosen, empty
  // for none); asks for a model first when none is chosen.
  bool CanAdd(std::string_view model);
  // Patch reset: every slot free, counts and add settings back to their start values, icon codes,
  // colour marks and channel marks cleared. Labels stay (ResetLabels gives every channel its number).
  void Reset();
  void ResetLabels();
  // Refills the list rows from the slots; each universe's next address follows its last fixture.
  void RefillList();
  // Adds addCount fixtures of the model whose file title is `modelName`. When its file cannot be
  // read nothing is added (the reader has told the operator why). Returns how many were added.
  int AddFixtures(std::string_view modelName);
  // Frees the given slots (ascending order), giving their channels back their numbers.
  void Remove(std::span<const int> slots);
  // A typed address (0 or above 512 becomes 1) for the fixture in `slot`; returns the address used.
  int ChangeAddress(int slot, int typed);
  // Writes every fixture's channel descriptions, icons and colour marks over its channels.
  void LabelPass();

  // --- direct slot access for venue files
  // Puts `fixture` into slot `number` - 1 (1..1024), replacing what was there.
  void PlaceFixture(const PatchedFixture& fixture);

 private:
  void ResetChannelsOf(const PatchedFixture& fixture);

  ChannelMetadata& channels_;
  OperatorPort& port_;
  std::filesystem::path workingFolder_;
  std::unique_ptr<std::array<PatchedFixture, kPatchSlots>> slots_;
  std::unique_ptr<std::array<PatchListRow, kPatchSlots>> rows_;
  std::array<bool, kChannelsPerUniverse> channelUsed_{};
  int patchedCount_ = 0;
  int addCount_ = 1;
  int addUniverse_ = 0;
  std::array<int, kSceneUniverses> nextAddress_{1, 1};
  bool autoCreateGroup_ = false;
  // The model read from the library just before fixtures are added.
  FixtureType libraryRecord_;
  std::function<void()> resetHook_;
  std::function<void()> addedHook_;
};

}  // namespace tavir
