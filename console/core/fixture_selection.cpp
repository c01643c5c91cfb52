#include "console/core/fixture_selection.h"

#include <cstdio>

namespace tavir {

void FixtureSelection::Rebuild() {
  ++generation_;
  entries_.clear();
  // Every slot is listed, the upper half of the patch too: a fixture that cannot be selected could
  // not be driven at all.
  for (std::size_t s = 0; s < kPatchSlots; ++s) {
    const PatchedFixture& f = patch_.slot(s);
    if (!f.used) continue;
    entries_.push_back(SelectionEntry{0, static_cast<std::int32_t>(s), f.startAddress - 1, f.fixture.channelCount});
  }
}

void FixtureSelection::Clear() {
  ++generation_;
  for (SelectionEntry& e : entries_) e.selected = 0;
  currentFixture_ = 0;
  currentName_.clear();
}

std::string FixtureSelection::ItemText(std::size_t k) const {
  const SelectionEntry& e = entries_[k];
  const PatchedFixture& f = patch_.slot(static_cast<std::size_t>(e.slot));
  char range[64];
  std::snprintf(range, sizeof range, ":%dU->%d~%d", f.universe + 1, f.startAddress,
                f.startAddress + f.fixture.channelCount - 1);
  return std::to_string(k + 1) + "-" + f.libraryName + range;
}

bool FixtureSelection::IsSelected(int slot) const {
  for (const SelectionEntry& e : entries_) {
    if (e.slot == slot && e.selected) return true;
  }
  return false;
}

void FixtureSelection::SetSelected(std::size_t k, bool on) {
  if (k < entries_.size()) entries_[k].selected = on ? 1 : 0;
}

void FixtureSelection::SelectAll() {
  for (SelectionEntry& e : entries_) e.selected = 1;
}

void FixtureSelection::SelectOdd() {
  for (std::size_t k = 0; k < entries_.size(); ++k) entries_[k].selected = k % 2 == 0 ? 1 : 0;
}

void FixtureSelection::SelectEven() {
  for (std::size_t k = 0; k < entries_.size(); ++k) entries_[k].selected = k % 2 == 1 ? 1 : 0;
}

void FixtureSelection::SelectNone() {
  for (SelectionEntry& e : entries_) e.selected = 0;
}

void FixtureSelection::SelectSameModel(OperatorPort& port) {
  if (currentName_.empty()) {
    port.Message(std::string(kPickAFixtureFirstText), "");
    return;
  }
  for (SelectionEntry& e : entries_) {
    if (patch_.slot(static_cast<std::size_t>(e.slot)).libraryName == currentName_) e.selected = 1;
  }
}

void FixtureSelection::MakeCurrent(std::size_t k) {
  if (k >= entries_.size()) return;
  currentFixture_ = entries_[k].slot;
  currentName_ = patch_.slot(static_cast<std::size_t>(currentFixture_)).libraryName;
}

}  // namespace tavir
