#pragma once

#include <QWidget>
#include <optional>

#include "console/core/remote/qr_code.h"

namespace tavir {

// Paints a text's QR code crisp: every module a whole number of pixels, a quiet zone of four
// modules around it, black on white whatever the skin, so a phone's camera reads it.
class QrCodeWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kQuietModules = 4;

  explicit QrCodeWidget(QWidget* parent = nullptr);

  void SetText(const QString& text);
  const QString& text() const { return text_; }
  const std::optional<QrMatrix>& matrix() const { return matrix_; }
  QSize sizeHint() const override { return {280, 280}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  std::optional<QrMatrix> matrix_;
};

}  // namespace tavir
