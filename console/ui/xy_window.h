#pragma once

#include <QDialog>
#include <QWidget>
#include <array>

#include "console/core/fixture_control.h"

class QLabel;
class QPushButton;

namespace tavir {

// The 256 × 256 pad: a grid every 16 pixels and a red dot at the pad position.
class XyPad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 256;
  explicit XyPad(FixtureControl& control, QWidget* parent = nullptr);

 signals:
  void padChanged();
  // The mouse moves over the pad without a button: the position under it.
  void hovered(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FixtureControl& control_;
};

// "XY轴控制": the pad, the step, centre and inversion buttons and the axis locks over
// FixtureControl. Created once, then shown and hidden.
class XyWindow : public QDialog {
  Q_OBJECT

 public:
  explicit XyWindow(FixtureControl& control, QWidget* parent = nullptr);

  // Shows the pad position in the texts and on the pad.
  void ShowPad();

  XyPad* pad() const { return pad_; }
  QPushButton* button(const QString& text) const;
  // 0, 1: the texts of the last position set ("X轴：%d", "Y轴：%d"); 2, 3: under the mouse.
  QLabel* text(int i) const { return texts_[static_cast<std::size_t>(i)]; }

 private:
  FixtureControl& control_;
  XyPad* pad_ = nullptr;
  std::array<QLabel*, 4> texts_{};
};

}  // namespace tavir
