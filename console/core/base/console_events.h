#pragma once

#include <string>

namespace tavir {

// Which of the console's playback and edit buttons are usable.
struct PlayControls {
  bool play = true;
  bool pause = false;
  bool stop = false;
  // Insert, delete, open, save and the "ALL-->" buttons.
  bool edit = true;

  bool operator==(const PlayControls&) const = default;
};

// What the core asks of the window. Calls come from the window's thread and from the console's
// worker threads; the window layer queues them to its own thread and never blocks the caller.
class ConsoleEvents {
 public:
  virtual ~ConsoleEvents() = default;
  // Move the faders to the output universe on display.
  virtual void RefreshFaders() {}
  // Move the faders to the input universe on display (DMX input mode).
  virtual void RefreshFadersFromInput() {}
  virtual void PlayControlsChanged(const PlayControls& /*controls*/) {}
  // The console's Play, Pause and Stop buttons while the show list plays (all off) or after it.
  virtual void ConsoleTransportEnabled(bool /*enabled*/) {}
  // The grid edit option or "推杆修改列表场景" was switched off by a command.
  virtual void GridEditModeChanged(bool /*on*/) {}
  virtual void FadersEditSceneChanged(bool /*on*/) {}
  // The step counter label ("3 /12").
  virtual void StepCounterChanged(const std::string& /*text*/) {}
  // The blackout button reads "恢复" while blacked out, "黑场" otherwise.
  virtual void BlackoutChanged(bool /*on*/, const std::string& /*buttonText*/) {}
  // The master label ("%d").
  virtual void MasterLabelChanged(const std::string& /*text*/) {}
  virtual void PauseScenePathChanged(const std::string& /*path*/) {}
  // Interface status: the status box text, the connection icon, the work-mode label.
  virtual void StatusTextChanged(const std::string& /*text*/) {}
  virtual void ConnectionIconChanged(bool /*connected*/) {}
  virtual void ModeLabelChanged(const std::string& /*text*/) {}
  virtual void RepaintWindow() {}
  virtual void VisualiserFeedChanged(bool /*on*/) {}
};

}  // namespace tavir
