#pragma once

#include <QPixmap>
#include <QWidget>

namespace tavir {

// A row whose background is the window's banner picture; the row's own widgets sit on top of it.
// The picture is drawn once per size and kept: the row repaints whenever a button on it does.
class BannerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit BannerWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace tavir
