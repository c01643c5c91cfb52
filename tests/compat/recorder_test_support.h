#pragma once

// Hand-driven stand-ins for the recorder's clock, frame source and message boxes.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "compat/dualink/dualink_link.h"
#include "compat/dualink/frame_clock.h"
#include "compat/dualink/notifier.h"
#include "compat/shared_levels.h"

namespace tavir::compat {

class ManualClock final : public FrameClock {
 public:
  void Start(std::uint32_t periodMs, Tick tick) override {
    period = periodMs;
    tick_ = std::move(tick);
  }
  void Stop() override { tick_ = nullptr; }
  bool Running() const { return tick_ != nullptr; }
  // Runs one tick; false when the clock was not running.
  bool Fire() {
    if (!tick_) return false;
    if (!tick_()) tick_ = nullptr;
    return true;
  }
  int FireTimes(int n) {
    int fired = 0;
    while (fired < n && Fire()) ++fired;
    return fired;
  }
  std::uint32_t period = 0;

 private:
  Tick tick_;
};

class FakeSource final : public FrameSource {
 public:
  bool Universe1Active() const override { return universe1Active; }
  void Snapshot(std::span<std::uint8_t, kDualinkChannels> out) const override { CopyLevelsOut(out, levels); }
  void Fill(int universe, std::uint8_t level) {
    FillLevels(std::span(levels).subspan(static_cast<std::size_t>(universe) * 512, 512), level);
  }
  bool universe1Active = false;
  std::array<std::uint8_t, kDualinkChannels> levels{};
};

class RecordingNotifier final : public Notifier {
 public:
  void Show(std::string_view text, std::string_view caption) override {
    std::lock_guard lock(mutex_);
    shown_.emplace_back(std::string(text), std::string(caption));
  }
  std::vector<std::pair<std::string, std::string>> Shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::pair<std::string, std::string> Last() {
    std::lock_guard lock(mutex_);
    return shown_.empty() ? std::pair<std::string, std::string>{} : shown_.back();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> shown_;
};

}  // namespace tavir::compat
