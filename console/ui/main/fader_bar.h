#pragma once

#include <QColor>
#include <QScrollBar>
#include <optional>

namespace tavir {

// A channel fader: a vertical scroll bar for the mouse and keys, drawn flat with solid fills. The
// platform styles draw the groove with gradients and translucent lines, which the raster engine
// splits over its thread pool for anything taller than a few dozen rows; thirty-two faders
// following playback then cost thousands of thread hand-overs a second. The parts sit where the
// style puts them, so clicks land on the arrow, page area or handle they look like.
class FaderBar : public QScrollBar {
 public:
  explicit FaderBar(QWidget* parent = nullptr);

  // The colour behind the handle (a selected fader, a fixture's colour mark); none for the plain one.
  void SetMarkColour(std::optional<QColor> colour);
  std::optional<QColor> markColour() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> mark_;
};

}  // namespace tavir
