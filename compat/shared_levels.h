#pragma once

// Levels and counters that one library writes and the other library's thread reads, reached through
// plain addresses that cross the C interface (Sidecar writes into Dualink's universe 1). Every access
// on either side goes through std::atomic_ref, so the two threads never race on a byte, whoever
// owns the memory.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavir::compat {

inline std::uint8_t LoadLevel(const std::uint8_t& level) {
  return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(level)).load(std::memory_order_relaxed);
}

inline void StoreLevel(std::uint8_t& level, std::uint8_t value) {
  std::atomic_ref<std::uint8_t>(level).store(value, std::memory_order_relaxed);
}

inline void CopyLevelsIn(std::span<std::uint8_t> target, std::span<const std::uint8_t> source) {
  for (std::size_t i = 0; i < target.size() && i < source.size(); ++i) StoreLevel(target[i], source[i]);
}

inline void CopyLevelsOut(std::span<std::uint8_t> target, std::span<const std::uint8_t> source) {
  for (std::size_t i = 0; i < target.size() && i < source.size(); ++i) target[i] = LoadLevel(source[i]);
}

inline void FillLevels(std::span<std::uint8_t> target, std::uint8_t value) {
  for (auto& level : target) StoreLevel(level, value);
}

// The idle counter: frames written since a host last changed a universe.
inline bool IsCounterAligned(const std::uint16_t* counter) {
  return reinterpret_cast<std::uintptr_t>(counter) % std::atomic_ref<std::uint16_t>::required_alignment == 0;
}

inline std::uint16_t LoadCounter(std::uint16_t& counter) {
  return std::atomic_ref<std::uint16_t>(counter).load(std::memory_order_relaxed);
}

inline void StoreCounter(std::uint16_t& counter, std::uint16_t value) {
  std::atomic_ref<std::uint16_t>(counter).store(value, std::memory_order_relaxed);
}

// Raises the counter by one unless it reached `limit` (or a host reset it meanwhile, which wins).
inline void RaiseCounterBelow(std::uint16_t& counter, std::uint16_t limit) {
  std::atomic_ref<std::uint16_t> ref(counter);
  std::uint16_t seen = ref.load(std::memory_order_relaxed);
  if (seen < limit) ref.compare_exchange_strong(seen, static_cast<std::uint16_t>(seen + 1));
}

}  // namespace tavir::compat
