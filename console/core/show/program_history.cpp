#include "console/core/show/program_history.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavir {
namespace {

constexpr std::size_t kRowBytes = sizeof(SceneStep);
// A row without its step number, which renumbering changes in rows an edit did not touch.
constexpr std::size_t kNumberBytes = sizeof(SceneStep::stepNumber);

const unsigned char* Bytes(const SceneStep& step) {
  return reinterpret_cast<const unsigned char*>(&step);
}
unsigned char* Bytes(SceneStep& step) {
  return reinterpret_cast<unsigned char*>(&step);
}

bool SameBody(const SceneStep& a, const SceneStep& b) {
  return std::memcmp(Bytes(a) + kNumberBytes, Bytes(b) + kNumberBytes, kRowBytes - kNumberBytes) == 0;
}

std::vector<std::uint16_t> StepNumbers(const SceneStep* steps, int count) {
  std::vector<std::uint16_t> numbers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = steps[i].stepNumber;
  return numbers;
}

std::vector<std::uint8_t> WholeRows(const SceneStep* first, int rows) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(first);
  return {begin, begin + static_cast<std::size_t>(rows) * kRowBytes};
}

std::vector<std::uint8_t> RowSpans(const SceneStep* first, int rows, int spanFirst, int spanEnd) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(spanEnd - spanFirst));
  for (int i = 0; i < rows; ++i)
    bytes.insert(bytes.end(), Bytes(first[i]) + spanFirst, Bytes(first[i]) + spanEnd);
  return bytes;
}

}  // namespace

ProgramChange ProgramChange::Between(const SceneStep* before, int beforeCount, const SceneList& after) {
  const SceneStep* now = after.steps.data();
  const int afterCount = after.stepCount;
  const int shorter = std::min(beforeCount, afterCount);
  ProgramChange change;
  while (change.head_ < shorter && SameBody(before[change.head_], now[change.head_])) ++change.head_;
  while (change.tail_ < shorter - change.head_ &&
         SameBody(before[beforeCount - 1 - change.tail_], now[afterCount - 1 - change.tail_]))
    ++change.tail_;

  bool renumbered = false;
  for (int i = 0; i < change.head_ && !renumbered; ++i)
    renumbered = before[i].stepNumber != now[i].stepNumber;
  for (int i = 1; i <= change.tail_ && !renumbered; ++i)
    renumbered = before[beforeCount - i].stepNumber != now[afterCount - i].stepNumber;

  change.before_.count = beforeCount;
  change.after_.count = afterCount;
  const int beforeMiddle = change.MiddleRows(change.before_);
  const int afterMiddle = change.MiddleRows(change.after_);
  if (beforeMiddle == 0 && afterMiddle == 0 && !renumbered) return change;
  change.empty_ = false;
  if (renumbered) {
    change.before_.stepNumbers = StepNumbers(before, beforeCount);
    change.after_.stepNumbers = StepNumbers(now, afterCount);
  }

  const SceneStep* beforeFirst = before + change.head_;
  const SceneStep* afterFirst = now + change.head_;
  change.inPlace_ = beforeCount == afterCount;
  if (!change.inPlace_) {
    change.before_.middle = WholeRows(beforeFirst, beforeMiddle);
    change.after_.middle = WholeRows(afterFirst, afterMiddle);
    return change;
  }
  int spanFirst = static_cast<int>(kRowBytes);
  int spanEnd = 0;
  for (int i = 0; i < beforeMiddle; ++i) {
    const unsigned char* a = Bytes(beforeFirst[i]);
    const unsigned char* b = Bytes(afterFirst[i]);
    int first = 0;
    while (first < spanFirst && a[first] == b[first]) ++first;
    spanFirst = std::min(spanFirst, first);
    int end = static_cast<int>(kRowBytes);
    while (end > spanEnd && a[end - 1] == b[end - 1]) --end;
    spanEnd = std::max(spanEnd, end);
  }
  if (spanEnd < spanFirst) spanEnd = spanFirst;
  change.spanFirst_ = spanFirst;
  change.spanEnd_ = spanEnd;
  change.before_.middle = RowSpans(beforeFirst, beforeMiddle, spanFirst, spanEnd);
  change.after_.middle = RowSpans(afterFirst, afterMiddle, spanFirst, spanEnd);
  return change;
}

void ProgramChange::Apply(SceneList& list, const Side& side) const {
  if (empty_) return;
  const int currentMiddle = list.stepCount - head_ - tail_;
  const int targetMiddle = MiddleRows(side);
  SceneStep* middle = list.steps.data() + head_;
  if (inPlace_) {
    const std::size_t span = static_cast<std::size_t>(spanEnd_ - spanFirst_);
    for (int i = 0; i < targetMiddle; ++i)
      std::memcpy(Bytes(middle[i]) + spanFirst_, side.middle.data() + static_cast<std::size_t>(i) * span,
                  span);
  } else {
    std::memmove(middle + targetMiddle, middle + currentMiddle, static_cast<std::size_t>(tail_) * kRowBytes);
    // A side without middle rows (all of them deleted) has no buffer to copy from.
    if (!side.middle.empty()) std::memcpy(middle, side.middle.data(), side.middle.size());
  }
  for (std::size_t i = 0; i < side.stepNumbers.size(); ++i) list.steps[i].stepNumber = side.stepNumbers[i];
  list.stepCount = static_cast<std::uint16_t>(side.count);
}

std::size_t ProgramChange::bytes() const {
  const auto sideBytes = [](const Side& side) {
    return side.middle.capacity() + side.stepNumbers.capacity() * sizeof(std::uint16_t);
  };
  return sideBytes(before_) + sideBytes(after_);
}

void ProgramHistory::Record(HistoryStep step) {
  if (step.change.empty()) return;
  for (const HistoryStep& dropped : undone_) bytes_ -= dropped.bytes();
  undone_.clear();
  bytes_ += step.bytes();
  done_.push_back(std::move(step));
  mergeOpen_ = true;
  while (bytes_ > byteBound_ && !done_.empty()) {
    bytes_ -= done_.front().bytes();
    done_.pop_front();
  }
}

void ProgramHistory::Clear() {
  done_.clear();
  undone_.clear();
  bytes_ = 0;
  mergeOpen_ = false;
}

const HistoryStep& ProgramHistory::TakeUndo() {
  mergeOpen_ = false;
  undone_.push_back(std::move(done_.back()));
  done_.pop_back();
  return undone_.back();
}

const HistoryStep& ProgramHistory::TakeRedo() {
  mergeOpen_ = false;
  done_.push_back(std::move(undone_.back()));
  undone_.pop_back();
  return done_.back();
}

const HistoryStep* ProgramHistory::MergeCandidate(std::uint64_t key) const {
  if (!mergeOpen_ || key == 0 || done_.empty() || done_.back().mergeKey != key) return nullptr;
  return &done_.back();
}

void ProgramHistory::DropMergeCandidate() {
  bytes_ -= done_.back().bytes();
  done_.pop_back();
  mergeOpen_ = false;
}

}  // namespace tavir
