#include "ui_common/channel_icons.h"

#include "ui_common/svg_pixmap.h"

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
  if (resource.isEmpty()) return {};
  return RenderSvgPixmap(resource, pixels, pixels);
}

QIcon ChannelIconImage(ChannelIcon icon) {
  const QPixmap pixmap = ChannelIconPixmap(icon);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace tavir
