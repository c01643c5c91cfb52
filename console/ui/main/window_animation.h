#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>

class QPropertyAnimation;
class QWidget;

namespace tavir {

// Opens a top-level window growing out of its centre and closes it shrinking into its centre, by
// animating the window's geometry. While an animation runs the window's minimum size is lifted so
// the frame can get smaller than its contents; it is put back when the animation ends.
class WindowAnimation : public QObject {
  Q_OBJECT

 public:
  static constexpr int kOpeningMs = 600;
  static constexpr int kClosingMs = 500;

  explicit WindowAnimation(QWidget* window);

  // 0 skips an animation: the window jumps to its end geometry at once.
  void SetDurations(int openingMs, int closingMs);

  // Centres a window of `size` (kept inside the screen's free area) and shows it growing from that
  // centre.
  void Open(QSize size);
  // Shrinks the shown window to its centre, then calls `finished` (at once when skipped).
  void Close(std::function<void()> finished);

  // Ends a running animation where it is, without its `finished`.
  void Stop();

  bool running() const;
  // Where the last Open puts the window.
  QRect openedGeometry() const { return opened_; }

 private:
  void Run(const QRect& from, const QRect& to, int durationMs, std::function<void()> finished);
  void RestoreMinimumSize();

  QWidget* window_;
  QPropertyAnimation* animation_;
  int openingMs_ = kOpeningMs;
  int closingMs_ = kClosingMs;
  QRect opened_;
  QSize savedMinimum_;
  bool minimumLifted_ = false;
};

// A rectangle of `size` with the same centre as `around`.
QRect CentredRect(const QRect& around, QSize size);

}  // namespace tavir
