#include "console/ui/main/banner_widget.h"

#include <QPainter>

#include "console/ui/main/window_images.h"

namespace tavir {

BannerWidget::BannerWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("banner"));
}

void BannerWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBanner(painter, rect());
}

}  // namespace tavir
