#pragma once

#include <QObject>

#include "common/operator_port.h"
#include "console/core/console.h"

class QWidget;

namespace tavir {

class ChannelGroupWindow;
class FaderPanel;
class FixtureSelectionWindow;
class RgbWindow;
class XyWindow;

// The console's fixture and group tool windows: each is made on first use and afterwards only
// shown and hidden, so it keeps its state for the whole run.
class ToolWindows : public QObject {
  Q_OBJECT

 public:
  // `faders` is asked for the fader desk when a clicked fixture is brought into view.
  ToolWindows(Console& console, OperatorPort& port, QWidget* owner, std::function<FaderPanel*()> faders);

  void ShowSelection();
  void ShowXy();
  void ShowRgb();
  void ShowGroups();

  // Null until first shown.
  FixtureSelectionWindow* selectionWindow() const { return selection_; }
  XyWindow* xyWindow() const { return xy_; }
  RgbWindow* rgbWindow() const { return rgb_; }
  ChannelGroupWindow* groupWindow() const { return groups_; }

 private:
  void OnFixtureClicked(const FixtureClick& click);
  static void Raise(QWidget* window);

  Console& console_;
  OperatorPort& port_;
  QWidget* owner_;
  std::function<FaderPanel*()> faders_;
  FixtureSelectionWindow* selection_ = nullptr;
  XyWindow* xy_ = nullptr;
  RgbWindow* rgb_ = nullptr;
  ChannelGroupWindow* groups_ = nullptr;
};

}  // namespace tavir
