#include "ui_common/channel_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library; without an explicit init the linker may drop them.
static void InitChannelIconResources() {
  Q_INIT_RESOURCE(channel_icons);
}

namespace tavir {

QString ChannelIconResource(ChannelIcon icon) {
  const auto code = static_cast<unsigned>(icon);
  if (code >= kChannelIconCount) return {};
  return QStringLiteral(":/channel_icons/%1.svg").arg(code);
}

QPixmap ChannelIconPixmap(ChannelIcon icon, int pixels) {
  static const bool initialised = (InitChannelIconResources(), true);
  (void)initialised;
  const QString resource = ChannelIconResource(icon);
  if (resource.isEmpty() || pixels <= 0) return {};
  QSvgRenderer renderer(resource);
  if (!renderer.isValid()) return {};
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(pixels, pixels) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  return pixmap;
}

QIcon ChannelIconImage(ChannelIcon icon) {
  const QPixmap pixmap = ChannelIconPixmap(icon);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace tavir
