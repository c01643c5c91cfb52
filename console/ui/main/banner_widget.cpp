/*
 * Paints the banner row by copying a cached pixmap, which is redrawn with PaintBanner only when
 * the widget's size in device pixels changes, as on a resize or a move to a screen with another
 * ratio.
 */
#include "console/ui/main/banner_widget.h"

#include <QPainter>

#include "console/ui/main/window_images.h"

namespace tavir {

BannerWidget::BannerWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("banner"));
}

void BannerWidget::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (picture_.size() != pixels) {
    picture_ = QPixmap(pixels);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    PaintBanner(painter, QRectF(QPointF(0, 0), QSizeF(size())));
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

}  // namespace tavir
