#pragma once

#include <QWidget>

class QScrollBar;

namespace tavir {

// The window's client area. It holds the window's contents and, in resizable mode, the window's own
// vertical and horizontal scroll bars: each runs 0..80 with a page of 50, and every unit moves the
// contents by 10 pixels. The contents are never smaller than their layout needs, so a frame dragged
// smaller than that shows part of them.
class WindowScroller : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaximum = 80;
  static constexpr int kPage = 50;
  static constexpr int kPixelsPerUnit = 10;

  // Takes ownership of `contents`.
  explicit WindowScroller(QWidget* contents, QWidget* parent = nullptr);

  // Shows the scroll bars, from here on.
  void EnableScrollBars();
  bool scrollBarsEnabled() const { return scrollBarsEnabled_; }

  QWidget* contents() const { return contents_; }
  QScrollBar* verticalBar() const { return vertical_; }
  QScrollBar* horizontalBar() const { return horizontal_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollBar* MakeBar(Qt::Orientation orientation);
  void OnAction(QScrollBar* bar, int action);
  void PlaceContents();

  QWidget* viewport_;
  QWidget* contents_;
  QScrollBar* vertical_;
  QScrollBar* horizontal_;
  bool scrollBarsEnabled_ = false;
};

// The position a window scroll bar moves to: lines by one unit, pages by five, a drag to where it
// was dragged, top and bottom to the ends; always inside 0..80.
int NextWindowScrollPosition(int current, int action, int dragged);

}  // namespace tavir
