#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "console/core/base/console_events.h"

namespace tavir::testing {

// ConsoleEvents that remember what the core asked of the window.
class RecordingEvents : public ConsoleEvents {
 public:
  void RefreshFaders() override { ++faderRefreshes; }
  void RefreshFadersFromInput() override { ++inputFaderRefreshes; }
  void PlayControlsChanged(const PlayControls& c) override {
    std::lock_guard lock(mutex_);
    controls.push_back(c);
  }
  void ConsoleTransportEnabled(bool enabled) override { transportEnabled = enabled; }
  void StepCounterChanged(const std::string& text) override { Set(stepCounter, text); }
  void BlackoutChanged(bool, const std::string& text) override { Set(blackoutText, text); }
  void MasterLabelChanged(const std::string& text) override { Set(masterLabel, text); }
  void PauseScenePathChanged(const std::string& path) override { Set(pauseScenePath, path); }
  void StatusTextChanged(const std::string& text) override {
    std::lock_guard lock(mutex_);
    statusTexts.push_back(text);
  }
  void ConnectionIconChanged(bool connected) override {
    std::lock_guard lock(mutex_);
    icons.push_back(connected);
  }
  void ModeLabelChanged(const std::string& text) override { Set(modeLabel, text); }
  void VisualiserFeedChanged(bool on) override { feedOn = on; }

  std::atomic<int> faderRefreshes{0};
  std::atomic<int> inputFaderRefreshes{0};
  std::atomic<bool> transportEnabled{true};
  std::atomic<bool> feedOn{false};
  std::vector<PlayControls> controls;
  std::string stepCounter = "0 /0";
  std::string blackoutText;
  std::string masterLabel;
  std::string pauseScenePath;
  std::vector<std::string> statusTexts;
  std::vector<bool> icons;
  std::string modeLabel;

 private:
  void Set(std::string& field, const std::string& value) {
    std::lock_guard lock(mutex_);
    field = value;
  }
  std::mutex mutex_;
};

}  // namespace tavir::testing
