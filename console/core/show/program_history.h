#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/core/show/scene_grid.h"
#include "console/core/show/scene_list.h"

namespace tavir {

// One edit of a program, kept as what changed rather than as copies of the program: the rows
// between an unchanged head and an unchanged tail, before and after. When the scene count stays the
// same only the changed byte span of those rows is kept (a channel over 3000 scenes is 3000 bytes a
// side); when rows come or go, the rows that came or went. Step numbers are kept as whole columns,
// and only when an edit renumbered the scenes around it.
class ProgramChange {
 public:
  // The change that turns the first `beforeCount` steps of `before` into `after`; empty when equal.
  static ProgramChange Between(const SceneStep* before, int beforeCount, const SceneList& after);

  bool empty() const { return empty_; }
  // Puts the program back as it was before, or forward as it was after, the change; the list must
  // be in the other state.
  void Undo(SceneList& list) const { Apply(list, before_); }
  void Redo(SceneList& list) const { Apply(list, after_); }
  std::size_t bytes() const;

 private:
  struct Side {
    int count = 0;                           // scenes in the program
    std::vector<std::uint8_t> middle;        // whole rows, or the byte span of each middle row
    std::vector<std::uint16_t> stepNumbers;  // every scene's number, when they were renumbered
  };
  void Apply(SceneList& list, const Side& side) const;
  int MiddleRows(const Side& side) const { return side.count - head_ - tail_; }

  bool empty_ = true;
  int head_ = 0;
  int tail_ = 0;
  bool inPlace_ = false;  // same scene count: middle holds bytes [spanFirst_, spanEnd_) of each row
  int spanFirst_ = 0;
  int spanEnd_ = 0;
  Side before_;
  Side after_;
};

// A named step of the history, with the grid's selection on either side of it.
struct HistoryStep {
  std::string name;
  GridSelection selectionBefore;
  GridSelection selectionAfter;
  ProgramChange change;
  std::uint64_t mergeKey = 0;  // non-zero: a following step with the same key joins this one

  std::size_t bytes() const { return sizeof(HistoryStep) + name.capacity() + change.bytes(); }
};

// The undo and redo stacks of the edited program. Holds at most `byteBound` bytes of steps; when a
// new step would pass it, the oldest steps go.
class ProgramHistory {
 public:
  // 64 MiB: 200 steps of the largest in-place edit (32 channels pasted over 3000 scenes, 192 KB)
  // fit with room to spare; a whole-program replacement (about 6 MB) is the largest single step.
  static constexpr std::size_t kDefaultByteBound = std::size_t{64} << 20;

  explicit ProgramHistory(std::size_t byteBound = kDefaultByteBound) : byteBound_(byteBound) {}

  void Record(HistoryStep step);
  void Clear();

  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  const HistoryStep& NextUndo() const { return done_.back(); }
  const HistoryStep& NextRedo() const { return undone_.back(); }
  // Moves the step between the stacks and returns it; the caller applies it.
  const HistoryStep& TakeUndo();
  const HistoryStep& TakeRedo();
  // The step a new one with `key` would join: the last done one, if nothing was undone since.
  const HistoryStep* MergeCandidate(std::uint64_t key) const;
  void DropMergeCandidate();

  std::size_t undoCount() const { return done_.size(); }
  std::size_t redoCount() const { return undone_.size(); }
  std::size_t bytes() const { return bytes_; }
  std::size_t byteBound() const { return byteBound_; }

 private:
  std::size_t byteBound_;
  std::size_t bytes_ = 0;
  std::deque<HistoryStep> done_;
  std::vector<HistoryStep> undone_;
  bool mergeOpen_ = false;
};

}  // namespace tavir
