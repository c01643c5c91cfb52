/*
 * Keeps a 32-level shadow of the channels on display for drawing the faders, and turns fader moves
 * and flashes into writes to the current output universe. Every write goes through
 * SetChannelLevel, which sets the output under outputMutex, lets the group-follow callback copy
 * the level, refreshes the shadow and sends the output. Refresh and RefreshFromInput copy one
 * universe under the lock and hand it to RefreshFrom. RefreshFrom compares the copy with the
 * shadow, and while playback runs the shadow stays frozen unless faders follow playback and the
 * window is not minimised.
 */
#include "console/core/faders/fader_bank.h"

#include <algorithm>

#include "console/core/playback/playback_engine.h"

namespace tavir {

FaderBank::FaderBank(ShowData& show, ConsoleModes& modes, InterfaceStatus& status, OutputPump& pump,
                     ProgramEditor& editor, const PlaybackEngine& engine)
    : show_(show), modes_(modes), status_(status), pump_(pump), editor_(editor), engine_(engine) {}

const std::string& FaderBank::ChannelLabel(int fader) const {
  return show_.channels.channelLabels[show_.currentUniverse][show_.firstChannel + fader];
}

std::uint16_t FaderBank::ChannelIcon(int fader) const {
  return show_.channels.channelIconCodes[show_.currentUniverse][show_.firstChannel + fader];
}

std::uint8_t FaderBank::ColourMark(int fader) const {
  return show_.channels.faderColourMark[show_.currentUniverse][show_.firstChannel + fader];
}

bool FaderBank::ShowsPlayback() const {
  return !modes_.IsPlaying() || (engine_.fadersFollow() && !status_.windowMinimised.load());
}

bool FaderBank::RefreshFrom(const UniverseBuffer& levels) {
  // The very first refresh always fills the shadow, even during playback, so the shadow holds real
  // levels from the start.
  if (refreshedOnce_ && !ShowsPlayback()) return false;
  // A new first channel counts as a change because ChannelText numbers the faders from
  // labelFirstChannel_.
  bool changed = !refreshedOnce_ || labelFirstChannel_ != show_.firstChannel;
  labelFirstChannel_ = show_.firstChannel;
  for (int i = 0; i < kFaders; ++i) {
    const std::uint8_t level = levels[show_.firstChannel + i];
    if (!refreshedOnce_ || shadow_[i] != level) {
      shadow_[i] = level;
      changed = true;
    }
  }
  refreshedOnce_ = true;
  return changed;
}

bool FaderBank::Refresh() {
  UniverseBuffer levels;
  {
    // Only the copy is made under outputMutex; the comparison then runs on the local copy.
    std::lock_guard lock(show_.outputMutex);
    levels = show_.outputUniverses()[show_.currentUniverse];
  }
  return RefreshFrom(levels);
}

bool FaderBank::RefreshFromInput() {
  UniverseBuffer levels;
  {
    std::lock_guard lock(show_.outputMutex);
    levels = show_.inputUniverses()[show_.currentUniverse];
  }
  return RefreshFrom(levels);
}

void FaderBank::SetChannelLevel(int channel, std::uint8_t level) {
  {
    std::lock_guard lock(show_.outputMutex);
    show_.outputUniverses()[show_.currentUniverse][channel] = level;
  }
  if (groupFollow_) groupFollow_(channel, level);
  Refresh();
  pump_.SendOutput();
}

void FaderBank::MoveFader(int fader, ScrollCode code, int dragged) {
  if (fader < 0 || fader >= kFaders || modes_.inputMode.load()) return;
  const int position = NextFaderPosition(Position(fader), code, dragged);
  selectedFader_ = fader + 1;
  // Fader positions run inverted against levels: position 0 is level 255, and position 55 gives
  // level 200.
  const auto level = static_cast<std::uint8_t>(255 - position);
  const int channel = show_.firstChannel + fader;
  SetChannelLevel(channel, level);
  // The fader shows what it was moved to even while playback holds the others still.
  shadow_[fader] = level;
  if (modes_.fadersEditScene.load()) editor_.WriteChannelToSelectedRow(channel, show_.currentUniverse, level);
}

void FaderBank::SetFirstChannel(int first) {
  // Out-of-range starts are pulled into 0..480, so the 32 faders never run past channel 512.
  show_.firstChannel = std::clamp(first, 0, kLastFirstChannel);
  if (modes_.inputMode.load()) {
    RefreshFromInput();
  } else {
    Refresh();
  }
}

void FaderBank::SelectPage(int page) {
  SetFirstChannel(std::clamp(page, 0, kPages - 1) * kFaders);
}

void FaderBank::SetScrollerPosition(int position) {
  // Scroller positions are 1-based: position 1 gives first channel 0, and position 481 gives first
  // channel 480.
  SetFirstChannel(position - 1);
}

void FaderBank::FlashDown(int fader) {
  if (fader < 0 || fader >= kFaders) return;
  selectedFader_ = fader + 1;
  flashChannel_ = show_.firstChannel + fader;
  flashActive_ = true;
  {
    std::lock_guard lock(show_.outputMutex);
    // Saved before the level is forced to 255, so FlashUp can put the channel back.
    flashSavedLevel_ = show_.outputUniverses()[show_.currentUniverse][flashChannel_];
  }
  SetChannelLevel(flashChannel_, 255);
}

void FaderBank::FlashUp() {
  if (!flashActive_) return;
  flashActive_ = false;
  SetChannelLevel(flashChannel_, flashSavedLevel_);
}

}  // namespace tavir
