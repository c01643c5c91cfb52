#include "console/ui/remote/qr_code_widget.h"

#include <QPainter>

#include "ui_common/qt_text.h"

namespace tavir {

QrCodeWidget::QrCodeWidget(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 200);
}

void QrCodeWidget::SetText(const QString& text) {
  text_ = text;
  matrix_ = QrCodeOf(Utf8Text(text));
  update();
}

void QrCodeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!matrix_) return;
  const int modules = matrix_->size + 2 * kQuietModules;
  const int pixels = std::max(1, std::min(width(), height()) / modules);
  const int left = (width() - modules * pixels) / 2 + kQuietModules * pixels;
  const int top = (height() - modules * pixels) / 2 + kQuietModules * pixels;
  for (int y = 0; y < matrix_->size; ++y) {
    for (int x = 0; x < matrix_->size; ++x) {
      if (matrix_->at(x, y)) painter.fillRect(left + x * pixels, top + y * pixels, pixels, pixels, Qt::black);
    }
  }
}

}  // namespace tavir
