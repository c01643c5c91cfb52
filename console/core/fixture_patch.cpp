/*
 * Manages the 1024 patch slots, the list rows shown for them and the add settings, and writes
 * fixture channel labels, icons and colour marks into the shared ChannelMetadata. AddFixtures
 * reads one library model and copies it into free slots at consecutive addresses of the chosen
 * universe. Remove and ChangeAddress give a fixture's old channels their numbers back before the
 * slot changes, and LabelPass paints every used fixture over its channels. Slots and rows are heap
 * arrays indexed alike, so row s describes slot s, and patchedCount_ moves only when a slot's used
 * flag changes.
 */
#include "console/core/fixture_patch.h"

#include <algorithm>
#include <cstdio>

#include "common/fixture_library_file.h"

namespace tavir {
namespace {

constexpr int kChannels = static_cast<int>(kChannelsPerUniverse);

// Format of rows made by AddFixtures: universe 0, start 1, six channels gives "1:1-6"; RefillList
// and ChangeAddress use ListedAddressText, which gives "1U:1~6".
std::string AddedAddressText(const PatchedFixture& f) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%d-%d", f.universe + 1, f.startAddress,
                f.startAddress + f.fixture.channelCount - 1);
  return text;
}

std::string ListedAddressText(const PatchedFixture& f) {
  char text[48];
  std::snprintf(text, sizeof text, "%dU:%d~%d", f.universe + 1, f.startAddress,
                f.startAddress + f.fixture.channelCount - 1);
  return text;
}

// Slot 0 with model name A gives "1-A", so the shown number is the 1-based slot.
std::string FixtureText(std::size_t slot, const std::string& libraryName) {
  return std::to_string(slot + 1) + "-" + libraryName;
}

// A value typed into a 16-bit number field.
int As16Bits(int typed) { return static_cast<std::uint16_t>(typed); }

}  // namespace

PatchedFixture FreePatchSlot() {
  PatchedFixture free;
  // A free slot spans one channel and points every role channel at 1; Reset fills every slot with
  // this value.
  free.fixture.channelCount = 1;
  free.fixture.redChannel = free.fixture.greenChannel = free.fixture.blueChannel = 1;
  free.fixture.xChannel = free.fixture.yChannel = 1;
  free.fixture.xFineChannel = free.fixture.yFineChannel = 1;
  return free;
}

FixturePatch::FixturePatch(ChannelMetadata& channels, OperatorPort& port, std::filesystem::path workingFolder)
    : channels_(channels),
      port_(port),
      workingFolder_(std::move(workingFolder)),
      slots_(std::make_unique<std::array<PatchedFixture, kPatchSlots>>()),
      rows_(std::make_unique<std::array<PatchListRow, kPatchSlots>>()) {
  // Reset also runs the reset hook, which is still an empty std::function at this point.
  Reset();
}

void FixturePatch::Reset() {
  const PatchedFixture free = FreePatchSlot();
  slots_->fill(free);
  rows_->fill(PatchListRow{});
  patchedCount_ = 0;
  // Labels are left untouched here; ResetLabels restores them separately.
  for (auto& universe : channels_.channelIconCodes) universe.fill(0);
  for (auto& universe : channels_.faderColourMark) universe.fill(0);
  channelUsed_.fill(false);
  addCount_ = 1;
  addUniverse_ = 0;
  // Both universes start adding at address 1.
  nextAddress_ = {1, 1};
  autoCreateGroup_ = false;
  if (resetHook_) resetHook_();
}

void FixturePatch::ResetLabels() { channels_.ResetLabels(); }

int FixturePatch::SetAddCount(int typed) {
  // The value is taken as unsigned 16-bit first, so -1 becomes 65535 and falls back to 1, while
  // 65537 wraps to 1 and is kept.
  const int value = As16Bits(typed);
  addCount_ = value >= 1 && value <= kHighestAddCount ? value : 1;
  return addCount_;
}

int FixturePatch::StepAddCount(bool up) {
  if (up && addCount_ < kHighestAddCount) ++addCount_;
  if (!up && addCount_ > 1) --addCount_;
  return addCount_;
}

int FixturePatch::SetStartAddress(int typed) {
  const int value = As16Bits(typed);
  // Only the address of the current add universe changes.
  nextAddress_[static_cast<std::size_t>(addUniverse_)] = value >= 1 && value <= kChannels ? value : 1;
  return nextAddress_[static_cast<std::size_t>(addUniverse_)];
}

int FixturePatch::SetAddUniverse(int shown) {
  // Anything but 2 selects the first universe; the return value is 1-based again.
  addUniverse_ = shown == 2 ? 1 : 0;
  return addUniverse_ + 1;
}

int FixturePatch::StepAddUniverse(bool up) {
  addUniverse_ = up ? 1 : 0;
  return addUniverse_ + 1;
}

std::vector<std::string> FixturePatch::ListLibraryModels() const {
  std::vector<std::string> models;
  const std::filesystem::path folder = LibraryFolder(workingFolder_);
  // The error_code overloads keep filesystem errors from throwing: a folder that cannot be made or
  // read gives an empty or partial list.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    // Only files with exactly the library extension count, and the model name is the file name
    // without it.
    if (path.extension() == kFixtureLibraryExtension) models.push_back(path.stem().string());
  }
  return models;
}

bool FixturePatch::CanAdd(std::string_view model) {
  if (!model.empty()) return true;
  port_.Message(std::string(kChooseAModelText), "");
  return false;
}

void FixturePatch::RefillList() {
  rows_->fill(PatchListRow{});
  for (std::size_t s = 0; s < kPatchSlots; ++s) {
    const PatchedFixture& f = (*slots_)[s];
    if (!f.used) continue;
    (*rows_)[s] = PatchListRow{ListedAddressText(f), FixtureText(s, f.libraryName)};
    // The universe is masked to 0 or 1 before it indexes nextAddress_.
    const int universe = f.universe & 1;
    addUniverse_ = universe;
    // Slots are walked in order, so addUniverse_ and each universe's next address follow the
    // highest-numbered used slot, not the highest address: a fixture at 10 with 6 channels gives
    // 16.
    nextAddress_[static_cast<std::size_t>(universe)] = f.startAddress + f.fixture.channelCount;
  }
}

int FixturePatch::AddFixtures(std::string_view modelName) {
  // Adding fixtures of whatever model was read last would patch the wrong fixture: stop instead.
  if (!ReadFixtureLibrary(LibraryFilePath(workingFolder_, modelName), libraryRecord_, port_)) return 0;
  int added = 0;
  // All fixtures of one call go to the universe chosen before the call.
  const auto universe = static_cast<std::size_t>(addUniverse_);
  for (int i = 0; i < addCount_; ++i) {
    const auto free = std::find_if(slots_->begin(), slots_->end(), [](const PatchedFixture& f) { return !f.used; });
    // Stops with a message once the next address passes 511 or no slot is free; fixtures already
    // added stay.
    if (nextAddress_[universe] > kLastUsableStartAddress || free == slots_->end()) {
      port_.Message(std::string(kTooManyFixturesText), std::string(kPatchMessageCaption));
      break;
    }
    const auto s = static_cast<std::size_t>(free - slots_->begin());
    PatchedFixture& f = *free;
    f.used = 1;
    f.number = static_cast<std::int32_t>(s + 1);
    f.libraryName = std::string(modelName);
    f.fixture = libraryRecord_;
    f.universe = static_cast<std::uint8_t>(universe);
    f.startAddress = static_cast<std::uint16_t>(nextAddress_[universe]);
    (*rows_)[s] = PatchListRow{AddedAddressText(f), FixtureText(s, f.libraryName)};
    // Start 1, six channels and count 3 place fixtures at 1, 7 and 13 and leave 19 as the next
    // address.
    nextAddress_[universe] += f.fixture.channelCount;
    ++patchedCount_;
    ++added;
  }
  // The hook runs whenever the model file was read, even when the limit was hit before any fixture
  // was added.
  if (addedHook_) addedHook_();
  return added;
}

void FixturePatch::ResetChannelsOf(const PatchedFixture& f) {
  const std::size_t universe = f.universe & 1u;
  for (int k = 0; k < f.fixture.channelCount; ++k) {
    const int channel = f.startAddress - 1 + k;
    // Channels past 512 are skipped rather than written out of range.
    if (channel < 0 || channel >= kChannels) continue;
    const auto c = static_cast<std::size_t>(channel);
    channels_.channelLabels[universe][c] = std::to_string(channel + 1);
    channels_.channelIconCodes[universe][c] = 0;
    channels_.faderColourMark[universe][c] = 0;
  }
}

void FixturePatch::Remove(std::span<const int> slots) {
  for (int index : slots) {
    // With nothing left to free, the loop ends early.
    if (patchedCount_ == 0) return;
    if (index < 0 || index >= static_cast<int>(kPatchSlots)) continue;
    PatchedFixture& f = (*slots_)[static_cast<std::size_t>(index)];
    if (!f.used) continue;
    ResetChannelsOf(f);
    f.used = 0;
    f.startAddress = 1;
    (*rows_)[static_cast<std::size_t>(index)] = PatchListRow{};
    --patchedCount_;
  }
}

int FixturePatch::ChangeAddress(int slot, int typed) {
  int address = As16Bits(typed);
  // Typed -1 becomes 65535 and, like 0 and anything above 512, is replaced by 1.
  if (address == 0 || address > kChannels) address = 1;
  if (slot < 0 || slot >= static_cast<int>(kPatchSlots)) return address;
  PatchedFixture& f = (*slots_)[static_cast<std::size_t>(slot)];
  if (!f.used) return address;
  // The old channels get their numbers back before the address moves; the new ones are labelled
  // only by the next LabelPass.
  ResetChannelsOf(f);
  f.startAddress = static_cast<std::uint16_t>(address);
  (*rows_)[static_cast<std::size_t>(slot)].address = ListedAddressText(f);
  return address;
}

void FixturePatch::LabelPass() {
  if (patchedCount_ == 0) return;
  // Neighbouring fixtures get alternating background marks so the operator sees where one ends.
  std::uint8_t mark = 1;
  for (const PatchedFixture& f : *slots_) {
    if (!f.used) continue;
    // A start this high ends the whole pass, so later slots are not labelled.
    if (f.startAddress > kLastUsableStartAddress) break;
    const std::size_t universe = f.universe & 1u;
    // Descriptions and icons exist for at most kFixtureMaxChannels channels, so longer fixtures
    // are cut there.
    const int count = std::min<int>(f.fixture.channelCount, static_cast<int>(kFixtureMaxChannels));
    for (int k = 0; k < count; ++k) {
      const int channel = f.startAddress - 1 + k;
      if (channel >= kChannels) break;
      if (channel < 0) continue;
      const auto c = static_cast<std::size_t>(channel);
      const auto kk = static_cast<std::size_t>(k);
      channels_.channelLabels[universe][c] = f.fixture.channelDescriptions[kk];
      channels_.channelIconCodes[universe][c] = static_cast<std::uint16_t>(f.fixture.channelIcons[kk]);
      channels_.faderColourMark[universe][c] = mark;
      // channelUsed_ is indexed by channel alone, so a channel used in one universe counts as used
      // in both.
      channelUsed_[c] = true;
    }
    // The mark flips per labelled fixture in slot order: 1, 2, 1, and so on.
    mark = mark == 1 ? 2 : 1;
  }
  // Channels with no mark in channelUsed_ get back their number, no icon and no colour mark in
  // both universes.
  for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
    if (channelUsed_[c]) continue;
    for (std::size_t u = 0; u < kSceneUniverses; ++u) {
      channels_.channelLabels[u][c] = std::to_string(c + 1);
      channels_.channelIconCodes[u][c] = 0;
      channels_.faderColourMark[u][c] = 0;
    }
  }
}

void FixturePatch::PlaceFixture(const PatchedFixture& fixture) {
  if (fixture.number < 1 || fixture.number > static_cast<int>(kPatchSlots)) return;
  PatchedFixture& target = (*slots_)[static_cast<std::size_t>(fixture.number - 1)];
  // Counted only when the slot was free, so replacing a used slot keeps patchedCount_ equal to the
  // number of used slots.
  if (!target.used) ++patchedCount_;
  target = fixture;
  // used is forced on, whatever the given fixture held.
  target.used = 1;
}

}  // namespace tavir
