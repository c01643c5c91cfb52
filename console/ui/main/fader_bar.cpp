/*
 * Paints a vertical scroll bar by hand with opaque rectangle fills and one small polygon per
 * arrow, placed in the rectangles the current style reports for each part, so the style still
 * decides where clicks land. The background takes the optional mark colour, else a slightly
 * darkened window colour, and SetMarkColour repaints only on a real change. All colours come from
 * the palette, with the arrows greyed while the bar is disabled.
 */
#include "console/ui/main/fader_bar.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tavir {
namespace {

// A one-pixel frame drawn as four opaque fills, which stay on the painting thread.
void FillFrame(QPainter& painter, const QRect& r, const QColor& colour) {
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A small triangle pointing up or down in the middle of `r`.
void DrawArrow(QPainter& painter, const QRect& r, bool up, const QColor& colour) {
  // Half the triangle's base is a quarter of the button's shorter side, at least 2: a 16x16 button
  // gives half 4 and tip -2 or 2, so the base lies 2 pixels to one side of the centre and the apex
  // 2 pixels to the other.
  const int half = std::max(2, std::min(r.width(), r.height()) / 4);
  const QPoint c = r.center();
  const int tip = up ? -half / 2 : half / 2;
  const QPolygon triangle({QPoint(c.x() - half, c.y() - tip), QPoint(c.x() + half, c.y() - tip),
                           QPoint(c.x(), c.y() + tip)});
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(triangle);
}

}  // namespace

FaderBar::FaderBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
  // paintEvent fills every pixel, so Qt need not clear the background before it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FaderBar::SetMarkColour(std::optional<QColor> colour) {
  if (colour == mark_) return;
  mark_ = colour;
  update();
}

void FaderBar::paintEvent(QPaintEvent*) {
  QStyleOptionSlider option;
  initStyleOption(&option);
  const auto part = [&](QStyle::SubControl control) {
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
  };
  const QPalette& colours = palette();
  const QColor frame = colours.color(QPalette::Mid);
  const QColor arrow = isEnabled() ? colours.color(QPalette::ButtonText) : colours.color(QPalette::Mid);

  QPainter painter(this);
  painter.fillRect(rect(), mark_.value_or(colours.color(QPalette::Window).darker(108)));
  for (const auto& [control, up] : {std::pair{QStyle::SC_ScrollBarSubLine, true},
                                    std::pair{QStyle::SC_ScrollBarAddLine, false}}) {
    const QRect button = part(control);
    // A style may report no rectangle for an arrow button; nothing is drawn for it then.
    if (button.isEmpty()) continue;
    painter.fillRect(button, colours.color(QPalette::Button));
    FillFrame(painter, button, frame);
    DrawArrow(painter, button, up, arrow);
  }
  const QRect handle = part(QStyle::SC_ScrollBarSlider);
  if (!handle.isEmpty()) {
    const bool pressed = isSliderDown();
    painter.fillRect(handle, pressed ? colours.color(QPalette::Midlight) : colours.color(QPalette::Button).lighter(104));
    FillFrame(painter, handle, colours.color(QPalette::Dark));
  }
  FillFrame(painter, rect(), frame);
}

}  // namespace tavir
