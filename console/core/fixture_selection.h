#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/operator_port.h"
#include "console/core/fixture_patch.h"

namespace tavir {

inline constexpr std::string_view kPickAFixtureFirstText = "请先在左边列表里选中一种灯！";

// One fixture listed in the selection tree.
struct SelectionEntry {
  std::uint8_t selected = 0;
  std::int32_t slot = 0;
  std::int32_t firstChannel = 0;  // startAddress - 1 when the tree was built
  std::uint8_t channelCount = 0;
};

// Which patched fixtures the operator drives as a group, and the fixture last clicked. Entries keep
// the channel ranges of the last rebuild: moving or removing a fixture does not rebuild.
class FixtureSelection {
 public:
  explicit FixtureSelection(const FixturePatch& patch) : patch_(patch) {}

  // Lists every used slot in slot order, all unselected.
  void Rebuild();
  // After a patch reset: nothing selected, the current fixture is slot 0.
  void Clear();

  std::size_t count() const { return entries_.size(); }
  // Counts rebuilds and clears, so a view can tell that its list is out of date.
  std::uint64_t generation() const { return generation_; }
  const SelectionEntry& entry(std::size_t k) const { return entries_[k]; }
  // The tree item's text: "1-Spot:1U->1~8".
  std::string ItemText(std::size_t k) const;
  bool IsSelected(int slot) const;

  void SetSelected(std::size_t k, bool on);
  void SelectAll();
  void SelectOdd();   // first, third, ... item
  void SelectEven();  // second, fourth, ... item
  void SelectNone();
  // Adds every fixture of the current fixture's model; asks for a fixture first when none was clicked.
  void SelectSameModel(OperatorPort& port);

  int currentFixture() const { return currentFixture_; }
  const std::string& currentName() const { return currentName_; }
  // Item k was clicked: it becomes the current fixture.
  void MakeCurrent(std::size_t k);

 private:
  const FixturePatch& patch_;
  std::vector<SelectionEntry> entries_;
  int currentFixture_ = 0;
  std::string currentName_;
  std::uint64_t generation_ = 0;
};

}  // namespace tavir
