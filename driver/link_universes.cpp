// The output universes as callers write and read them back; the output thread streams them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "driver/link_state.h"

namespace tavir::vxusbdmx {

void LinkState::SetChData(int channel, int level) {
  if (channel < 1 || channel > static_cast<int>(kUniverseCount * kUniverse)) return;
  const auto value = static_cast<std::uint8_t>(level & 0xFF);
  const auto index = static_cast<std::size_t>(channel - 1);
  {
    std::lock_guard lock(universeMutex_);
    output_[index] = value;
    if (universe1Enabled_.load() != 0 && index < kUniverse) output_[kUniverse + index] = value;
  }
  ResetIdle();
}

int LinkState::SetDmxBlock(const std::uint8_t* data, int start, int end) {
  const long long sum = static_cast<long long>(start) + end;
  if (sum > static_cast<long long>(kUniverse) || start < 0) return static_cast<int>(sum);
  if (data == nullptr) return static_cast<int>(sum);
  {
    std::lock_guard lock(universeMutex_);
    for (int i = start; i < end; ++i) {
      output_[static_cast<std::size_t>(i)] = data[i];
      if (universe1Enabled_.load() != 0) output_[kUniverse + static_cast<std::size_t>(i)] = data[i];
    }
  }
  ResetIdle();
  return 0;
}

int LinkState::SetDmxUx(std::uint8_t universe, const std::uint8_t* data) {
  if (universe >= kUniverseCount || (universe == 1 && universe1Enabled_.load() == 0) || data == nullptr) {
    return universe;
  }
  {
    std::lock_guard lock(universeMutex_);
    std::copy_n(data, kUniverse, output_.begin() + universe * kUniverse);
  }
  ResetIdle();
  return 0;
}

void LinkState::GetDmxBlock(std::uint8_t* dst, int start, int end) {
  if (dst == nullptr || static_cast<long long>(start) + end > static_cast<long long>(kUniverse) ||
      start < 0 || start >= end) {
    return;
  }
  std::lock_guard lock(universeMutex_);
  std::copy(output_.begin() + start, output_.begin() + end, dst + start);
}

void LinkState::GetDmxUx(std::uint8_t universe, std::uint8_t* dst) {
  if (universe >= kUniverseCount || dst == nullptr) return;
  std::lock_guard lock(universeMutex_);
  std::copy_n(output_.begin() + universe * kUniverse, kUniverse, dst);
}

void LinkState::SetDmxAll(std::uint8_t level) {
  {
    std::lock_guard lock(universeMutex_);
    std::fill_n(output_.begin(), kUniverse, level);
    if (universe1Enabled_.load() != 0) std::fill_n(output_.begin() + kUniverse, kUniverse, level);
  }
  ResetIdle();
}

int LinkState::SetDmxUxAll(std::uint8_t universe, std::uint8_t level) {
  if (universe >= kUniverseCount) return universe;
  {
    std::lock_guard lock(universeMutex_);
    std::fill_n(output_.begin() + universe * kUniverse, kUniverse, level);
  }
  ResetIdle();
  return 0;
}

}  // namespace tavir::vxusbdmx
