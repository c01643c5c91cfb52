#pragma once

#include <QWidget>

namespace tavir {

// A row whose background is the window's banner picture; the row's own widgets sit on top of it.
class BannerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BannerWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavir
