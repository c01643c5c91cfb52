#include "console/ui/main/tool_windows.h"

#include <QWidget>

#include "console/ui/fixtures/channel_group_window.h"
#include "console/ui/main/fader_panel.h"
#include "console/ui/fixtures/fixture_selection_window.h"
#include "console/ui/fixtures/rgb_window.h"
#include "console/ui/fixtures/xy_window.h"

namespace tavir {

ToolWindows::ToolWindows(Console& console, OperatorPort& port, QWidget* owner,
                         std::function<FaderPanel*()> faders)
    : QObject(owner), console_(console), port_(port), owner_(owner), faders_(std::move(faders)) {}

void ToolWindows::Raise(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void ToolWindows::ShowSelection() {
  if (!selection_) {
    selection_ = new FixtureSelectionWindow(console_.selection(), console_.fixtureControl(), port_, owner_);
    connect(selection_, &FixtureSelectionWindow::fixtureClicked, this, &ToolWindows::OnFixtureClicked);
  }
  Raise(selection_);
}

void ToolWindows::ShowXy() {
  if (!xy_) xy_ = new XyWindow(console_.fixtureControl(), owner_);
  xy_->ShowPad();
  Raise(xy_);
}

void ToolWindows::ShowRgb() {
  if (!rgb_) rgb_ = new RgbWindow(console_.fixtureControl(), owner_);
  rgb_->ShowLevels();
  Raise(rgb_);
}

void ToolWindows::ShowGroups() {
  if (!groups_) groups_ = new ChannelGroupWindow(console_.groups(), owner_);
  Raise(groups_);
}

void ToolWindows::OnFixtureClicked(const FixtureClick& click) {
  if (click.showXyWindow) {
    ShowXy();
  } else if (xy_) {
    xy_->hide();
  }
  if (click.showRgbWindow) {
    ShowRgb();
  } else if (rgb_) {
    rgb_->hide();
  }
  if (FaderPanel* panel = faders_ ? faders_() : nullptr)
    panel->ShowChannelsOf(click.universe, click.firstChannel);
  // The click loaded the fixture's levels into the pad and the colour levels.
  if (xy_) xy_->ShowPad();
  if (rgb_) rgb_->ShowLevels();
  // The clicked fixture's window came up last; the list stays in front for the next click.
  if (selection_) selection_->raise();
}

}  // namespace tavir
