/*
 * Renders an SVG resource into a transparent pixmap sized for the application's device pixel
 * ratio.
 */
#include "ui_common/svg_pixmap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace tavir {

QPixmap RenderSvgPixmap(const QString& resource, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QSvgRenderer renderer(resource);
  if (!renderer.isValid()) return {};
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  // At ratio 2, a 16×16 request yields 32×32 device pixels, while painting still uses 16×16
  // logical units.
  QPixmap pixmap(QSize(width, height) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, width, height));
  return pixmap;
}

}  // namespace tavir
