#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "console/core/fixture_control.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace tavir {

// A colour spectrum to pick from: hue across, white at the top and black at the bottom.
class ColourPicture : public QWidget {
  Q_OBJECT

 public:
  explicit ColourPicture(QWidget* parent = nullptr);
  QColor ColourAt(QPoint point) const;

 signals:
  // The colour under the mouse, and whether the button is held (a pick).
  void colourUnderMouse(const QColor& colour, bool picked);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  bool dragging_ = false;
};

// "RGB颜色控制": red, green and blue sliders (top = 255), the colour dialog, the colour picture and
// two swatches, over FixtureControl. Created once, then shown and hidden.
class RgbWindow : public QDialog {
  Q_OBJECT

 public:
  // Asks for a colour starting from the given one; nothing when cancelled.
  using ColourChooser = std::function<std::optional<QColor>(const QColor&)>;

  RgbWindow(FixtureControl& control, QWidget* parent = nullptr);

  // Tests script the colour dialog through this.
  void SetColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }
  // Shows the levels the control holds: thumbs, texts and the swatch of the colour last set.
  void ShowLevels();

  QScrollBar* slider(RgbColour colour) const { return sliders_[static_cast<std::size_t>(colour)]; }
  QLabel* levelText(RgbColour colour) const { return texts_[static_cast<std::size_t>(colour)]; }
  QPushButton* paletteButton() const { return palette_; }
  ColourPicture* picture() const { return picture_; }
  QLabel* hoverSwatch() const { return hoverSwatch_; }
  QLabel* setSwatch() const { return setSwatch_; }

 private:
  void OnSlider(RgbColour colour, int action);
  void SetColour(const QColor& colour);

  FixtureControl& control_;
  ColourChooser chooser_;
  std::array<QScrollBar*, 3> sliders_{};
  std::array<QLabel*, 3> texts_{};
  QPushButton* palette_ = nullptr;
  ColourPicture* picture_ = nullptr;
  QLabel* hoverSwatch_ = nullptr;
  QLabel* setSwatch_ = nullptr;
};

}  // namespace tavir
