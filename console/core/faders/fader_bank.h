#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/output_pump.h"
#include "console/core/show/program_editor.h"
#include "console/core/base/scroll_codes.h"
#include "console/core/show/show_data.h"

namespace tavir {

class PlaybackEngine;

// The 32 channel faders: which channels they show (paging and the channel scroller), what each
// fader shows, moving a fader, and the channel flash. The window draws what this holds.
class FaderBank {
 public:
  static constexpr int kFaders = 32;
  static constexpr int kPages = 16;
  static constexpr int kLastFirstChannel = 480;  // channels 481..512 on the last page

  FaderBank(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, OutputPump& pump, ProgramEditor& editor,
            const PlaybackEngine& engine);

  int firstChannel() const { return show_.firstChannel; }
  int selectedFader() const { return selectedFader_; }  // 1..32, 0 none
  std::uint8_t Level(int fader) const { return shadow_[fader]; }
  int Position(int fader) const { return 255 - shadow_[fader]; }
  std::string LevelText(int fader) const { return std::to_string(shadow_[fader]); }
  std::string ChannelText(int fader) const { return std::to_string(labelFirstChannel_ + fader + 1); }
  // The label and icon code of the fader's channel in the universe on display.
  const std::string& ChannelLabel(int fader) const;
  std::uint16_t ChannelIcon(int fader) const;
  std::uint8_t ColourMark(int fader) const;

  // Shows the levels of the output universe on display (the input universe in DMX input mode).
  // After the first refresh nothing moves while playback runs, unless faders follow playback and
  // the window is not minimised. Returns true when anything shown changed.
  bool Refresh();
  bool RefreshFromInput();

  // A fader dragged or stepped; ignored in DMX input mode.
  void MoveFader(int fader, ScrollCode code, int dragged);
  // Page k (0..15) shows channels 32k+1 .. 32k+32; the scroller position s (1..481) shows s .. s+31.
  void SelectPage(int page);
  void SetScrollerPosition(int position);
  // Channel flash: the fader's channel at 255 while its label is held, then back.
  void FlashDown(int fader);
  void FlashUp();
  bool flashActive() const { return flashActive_; }
  // Called with the 0-based channel and level of every fader move and flash, before the faders
  // refresh and the output is sent, so selected fixtures follow the fader.
  void SetGroupFollow(std::function<void(int, std::uint8_t)> follow) { groupFollow_ = std::move(follow); }

 private:
  bool RefreshFrom(const UniverseBuffer& levels);
  bool ShowsPlayback() const;
  void SetFirstChannel(int first);
  void SetChannelLevel(int channel, std::uint8_t level);

  ShowData& show_;
  ConsoleModes& modes_;
  InterfaceStatus& status_;
  OutputPump& pump_;
  ProgramEditor& editor_;
  const PlaybackEngine& engine_;
  std::array<std::uint8_t, kFaders> shadow_{};
  bool refreshedOnce_ = false;
  int labelFirstChannel_ = 0;
  int selectedFader_ = 0;
  bool flashActive_ = false;
  int flashChannel_ = 0;
  std::uint8_t flashSavedLevel_ = 0;
  std::function<void(int, std::uint8_t)> groupFollow_;
};

}  // namespace tavir
