#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "console/core/console_modes.h"
#include "console/core/fixture_patch.h"
#include "console/core/fixture_selection.h"
#include "console/core/output_pump.h"
#include "console/core/program_editor.h"
#include "console/core/scroll_codes.h"
#include "console/core/show_data.h"

namespace tavir {

enum class AxisLock : std::uint8_t { Free = 0, XLocked = 1, YLocked = 2 };
enum class RgbColour : std::uint8_t { Red = 0, Green = 1, Blue = 2 };

// What clicking a fixture in the selection tree asks of the window.
struct FixtureClick {
  bool showXyWindow = false;   // a moving head: show the XY window, else hide it
  bool showRgbWindow = false;  // a colour fixture: show the RGB window, else hide it
  int universe = 0;            // bring the fixture into view: this universe ...
  int firstChannel = 0;        // ... from this 0-based channel on the first fader
};

// The XY pad, the RGB controls and the group follow of the console's faders: every level goes
// into the output universes, into the selected scene row when faders edit the scene, and out at once.
class FixtureControl {
 public:
  FixtureControl(ShowData& show, ConsoleModes& modes, const FixturePatch& patch, FixtureSelection& selection,
                 OutputPump& pump, ProgramEditor& editor);

  // Called after levels changed, so the faders follow.
  void SetFadersChangedHook(std::function<void()> hook) { fadersChanged_ = std::move(hook); }

  int padX() const { return padX_; }
  int padY() const { return padY_; }
  AxisLock lock() const { return lock_; }
  bool dragging() const { return dragging_; }
  std::string XText() const { return "X轴：" + std::to_string(padX_); }
  std::string YText() const { return "Y轴：" + std::to_string(padY_); }
  std::uint8_t rgbLevel(RgbColour colour) const { return rgb_[static_cast<std::size_t>(colour)]; }
  int rgbThumb(RgbColour colour) const { return 255 - rgb_[static_cast<std::size_t>(colour)]; }
  // Channel writes of the last apply or follow.
  std::size_t lastWrites() const { return lastWrites_; }

  // --- selection tree
  FixtureClick ClickFixture(std::size_t item, bool hitCheckBox, bool checked);

  // --- XY pad (pad coordinates 0..255)
  void PadDown(int x, int y);
  void PadMove(int x, int y);
  void PadUp();
  void XPlus();
  void XMinus();
  void YPlus();
  void YMinus();
  void Centre();
  void InvertX();
  void InvertY();
  void InvertXY();
  void LockX();
  void LockY();
  void Unlock();
  void ApplyXY();

  // --- RGB
  void ScrollColour(RgbColour colour, ScrollCode code, int dragged);
  // From the colour dialog or the colour picture.
  void SetRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void ApplyRGB();

  // A console fader at 0-based channel `channel` moved to `level`.
  void GroupFollow(int channel, std::uint8_t level);

 private:
  void Write(int universe, int channel, std::uint8_t level);
  std::uint8_t LevelAt(int universe, int channel);
  template <typename Wants, typename Writes>
  void ApplyToFixtures(Wants wants, Writes writes);
  void Finish();
  void SetPad(int x, int y);

  ShowData& show_;
  ConsoleModes& modes_;
  const FixturePatch& patch_;
  FixtureSelection& selection_;
  OutputPump& pump_;
  ProgramEditor& editor_;
  std::function<void()> fadersChanged_;
  int padX_ = 127;
  int padY_ = 127;
  AxisLock lock_ = AxisLock::Free;
  int lockedX_ = 127;
  int lockedY_ = 127;
  bool dragging_ = false;
  std::array<std::uint8_t, 3> rgb_{};
  std::size_t lastWrites_ = 0;
};

}  // namespace tavir
