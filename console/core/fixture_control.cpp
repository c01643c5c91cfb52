/*
 * Drives moving heads and colour fixtures of the fixture selection from the XY pad, the RGB
 * controls and the console faders. Pad and colour state live in padX_, padY_ and rgb_. Each
 * control changes that state and calls ApplyXY or ApplyRGB, which run ApplyToFixtures over the
 * selected fixtures plus the current one. ApplyToFixtures writes through Write into the output
 * universes and the editor, then calls the faders-changed hook and sends the output. GroupFollow
 * copies one fader level onto the same channel offset of every selected fixture, and lastWrites_
 * counts the channel writes of the latest apply or follow.
 */
#include "console/core/fixture_control.h"

#include <algorithm>
#include <mutex>

namespace tavir {
namespace {

constexpr int kChannels = static_cast<int>(kChannelsPerUniverse);
// First fader channel that still shows 32 channels ending at channel 512.
constexpr int kLastFirstFaderChannel = 480;

bool IsMovingHead(const PatchedFixture& f) { return f.fixture.kind == FixtureKind::MovingHead; }
// Only rgbEnabled equal to 1 counts as a colour fixture.
bool HasRgb(const PatchedFixture& f) { return f.fixture.rgbEnabled == 1; }

// 0-based channel of the fixture's 1-based channel `k`.
int ChannelOf(const PatchedFixture& f, int k) { return f.startAddress + k - 2; }

}  // namespace

FixtureControl::FixtureControl(ShowData& show, ConsoleModes& modes, const FixturePatch& patch,
                               FixtureSelection& selection, OutputPump& pump, ProgramEditor& editor)
    : show_(show), modes_(modes), patch_(patch), selection_(selection), pump_(pump), editor_(editor) {}

void FixtureControl::Write(int universe, int channel, std::uint8_t level) {
  // Fixture data from files may point anywhere: only the 512 channels of the two universes are written.
  if (channel < 0 || channel >= kChannels || universe < 0 || universe >= static_cast<int>(kSceneUniverses)) return;
  {
    std::lock_guard lock(show_.outputMutex);
    show_.outputUniverses()[static_cast<std::size_t>(universe)][static_cast<std::size_t>(channel)] = level;
  }
  // Each accepted write also goes to the editor, and lastWrites_ counts only writes that passed
  // the bounds check.
  editor_.WriteChannelToSelectedRow(channel, universe, level);
  ++lastWrites_;
}

std::uint8_t FixtureControl::LevelAt(int universe, int channel) {
  // Out-of-range reads give 0 rather than touching the arrays.
  if (channel < 0 || channel >= kChannels || universe < 0 || universe >= static_cast<int>(kSceneUniverses)) return 0;
  std::lock_guard lock(show_.outputMutex);
  return show_.outputUniverses()[static_cast<std::size_t>(universe)][static_cast<std::size_t>(channel)];
}

template <typename Wants, typename Writes>
void FixtureControl::ApplyToFixtures(Wants wants, Writes writes) {
  // Reset here so lastWrites() reports this apply alone.
  lastWrites_ = 0;
  for (std::size_t k = 0; k < selection_.count(); ++k) {
    const SelectionEntry& e = selection_.entry(k);
    const PatchedFixture& f = patch_.slot(static_cast<std::size_t>(e.slot));
    // A removed fixture keeps its entry until the tree is rebuilt; it has no channels any more.
    if (e.selected && f.used && wants(f)) writes(f);
  }
  // The current fixture is applied even when unticked; skipping it when selected keeps it from
  // being written twice.
  const int current = selection_.currentFixture();
  if (current >= 0 && current < static_cast<int>(kPatchSlots)) {
    const PatchedFixture& f = patch_.slot(static_cast<std::size_t>(current));
    if (f.used && !selection_.IsSelected(current) && wants(f)) writes(f);
  }
  Finish();
}

void FixtureControl::Finish() {
  // The hook runs before sending, so the faders can redraw from the new levels.
  if (fadersChanged_) fadersChanged_();
  pump_.SendOutput();
}

void FixtureControl::ApplyXY() {
  // padX_ and padY_ stay within 0..255 through SetPad and the step, centre and invert methods, so
  // these casts keep the value.
  const auto x = static_cast<std::uint8_t>(padX_);
  const auto y = static_cast<std::uint8_t>(padY_);
  ApplyToFixtures(IsMovingHead, [&](const PatchedFixture& f) {
    Write(f.universe, ChannelOf(f, f.fixture.xChannel), x);
    Write(f.universe, ChannelOf(f, f.fixture.yChannel), y);
  });
}

void FixtureControl::ApplyRGB() {
  ApplyToFixtures(HasRgb, [&](const PatchedFixture& f) {
    Write(f.universe, ChannelOf(f, f.fixture.redChannel), rgb_[0]);
    Write(f.universe, ChannelOf(f, f.fixture.greenChannel), rgb_[1]);
    Write(f.universe, ChannelOf(f, f.fixture.blueChannel), rgb_[2]);
  });
}

FixtureClick FixtureControl::ClickFixture(std::size_t item, bool hitCheckBox, bool checked) {
  FixtureClick click;
  if (item >= selection_.count()) return click;
  selection_.MakeCurrent(item);
  const PatchedFixture& f = patch_.slot(static_cast<std::size_t>(selection_.entry(item).slot));
  click.showXyWindow = IsMovingHead(f);
  click.showRgbWindow = HasRgb(f);
  click.universe = f.universe;
  // The fixture is brought into fader view: start address 500 gives 499, clamped to 480, so the
  // faders show 481..512.
  click.firstChannel = std::clamp(f.startAddress - 1, 0, kLastFirstFaderChannel);
  if (click.showXyWindow) {
    // Clicking a moving head hands its position to every selected moving head.
    padX_ = LevelAt(f.universe, ChannelOf(f, f.fixture.xChannel));
    padY_ = LevelAt(f.universe, ChannelOf(f, f.fixture.yChannel));
    ApplyXY();
  }
  if (click.showRgbWindow) {
    // Colour levels are only read into rgb_ for the controls; unlike the position they are not
    // applied here.
    rgb_[0] = LevelAt(f.universe, ChannelOf(f, f.fixture.redChannel));
    rgb_[1] = LevelAt(f.universe, ChannelOf(f, f.fixture.greenChannel));
    rgb_[2] = LevelAt(f.universe, ChannelOf(f, f.fixture.blueChannel));
  }
  // The tick changes after the XY apply, so that apply used the selection as it was before the
  // click.
  if (hitCheckBox) selection_.SetSelected(item, checked);
  return click;
}

void FixtureControl::SetPad(int x, int y) {
  // A locked axis keeps the value captured by LockX or LockY, whatever the pad reports.
  padX_ = lock_ == AxisLock::XLocked ? lockedX_ : std::clamp(x, 0, 255);
  padY_ = lock_ == AxisLock::YLocked ? lockedY_ : std::clamp(y, 0, 255);
}

void FixtureControl::PadDown(int x, int y) {
  // A second press while dragging is ignored, and PadMove does nothing until a press has started a
  // drag.
  if (dragging_) return;
  dragging_ = true;
  SetPad(x, y);
  ApplyXY();
}

void FixtureControl::PadMove(int x, int y) {
  if (!dragging_) return;
  SetPad(x, y);
  ApplyXY();
}

void FixtureControl::PadUp() { dragging_ = false; }

void FixtureControl::XPlus() {
  // The step buttons change padX_ and padY_ directly, so they act even on a locked axis; each
  // saturates at 0 or 255.
  padX_ = std::min(padX_ + 1, 255);
  ApplyXY();
}

void FixtureControl::XMinus() {
  padX_ = std::max(padX_ - 1, 0);
  ApplyXY();
}

void FixtureControl::YPlus() {
  padY_ = std::min(padY_ + 1, 255);
  ApplyXY();
}

void FixtureControl::YMinus() {
  padY_ = std::max(padY_ - 1, 0);
  ApplyXY();
}

void FixtureControl::Centre() {
  padX_ = padY_ = 127;
  ApplyXY();
}

void FixtureControl::InvertX() {
  // Mirrors the value around the middle: 100 becomes 155.
  padX_ = 255 - padX_;
  ApplyXY();
}

void FixtureControl::InvertY() {
  padY_ = 255 - padY_;
  ApplyXY();
}

void FixtureControl::InvertXY() {
  padX_ = 255 - padX_;
  padY_ = 255 - padY_;
  ApplyXY();
}

void FixtureControl::LockX() {
  lock_ = AxisLock::XLocked;
  // Both axes are captured so SetPad has a locked value to hold.
  lockedX_ = padX_;
  lockedY_ = padY_;
}

void FixtureControl::LockY() {
  lock_ = AxisLock::YLocked;
  lockedX_ = padX_;
  lockedY_ = padY_;
}

void FixtureControl::Unlock() { lock_ = AxisLock::Free; }

void FixtureControl::ScrollColour(RgbColour colour, ScrollCode code, int dragged) {
  if (modes_.inputMode.load()) return;
  const auto index = static_cast<std::size_t>(colour);
  // The colour scroller is drawn inverted like the faders: level 200 is thumb 55.
  int thumb = 255 - rgb_[index];
  // Top and Bottom skip NextFaderPosition, so the level stays as it was, yet ApplyRGB still writes
  // it out.
  if (code != ScrollCode::Top && code != ScrollCode::Bottom) thumb = NextFaderPosition(thumb, code, dragged);
  rgb_[index] = static_cast<std::uint8_t>(255 - thumb);
  ApplyRGB();
}

void FixtureControl::SetRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  rgb_ = {red, green, blue};
  ApplyRGB();
}

void FixtureControl::GroupFollow(int channel, std::uint8_t level) {
  lastWrites_ = 0;
  const SelectionEntry* found = nullptr;
  // Only the first selected entry whose channel range holds the fader channel is taken as the
  // model.
  for (std::size_t k = 0; k < selection_.count() && !found; ++k) {
    const SelectionEntry& e = selection_.entry(k);
    if (e.selected && e.firstChannel <= channel && channel < e.firstChannel + e.channelCount) found = &e;
  }
  if (!found) return;
  // Entries starting at channels 0 and 16 with 8 channels each: channel 3 gives offset 3 and
  // writes channels 3 and 19.
  const int offset = channel - found->firstChannel;
  for (std::size_t j = 0; j < selection_.count(); ++j) {
    const SelectionEntry& e = selection_.entry(j);
    // Entries too short for the offset are skipped, and the found entry is written again too.
    if (!e.selected || offset >= e.channelCount) continue;
    const PatchedFixture& f = patch_.slot(static_cast<std::size_t>(e.slot));
    if (f.used) Write(f.universe, e.firstChannel + offset, level);
  }
  // Unlike ApplyToFixtures, this does not run the faders-changed hook; it only sends the output.
  pump_.SendOutput();
}

}  // namespace tavir
