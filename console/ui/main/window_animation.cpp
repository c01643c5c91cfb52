#include "console/ui/main/window_animation.h"

#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tavir {
namespace {

// The smallest frame an animation passes through: a point would be an invalid geometry.
constexpr QSize kPointSize{1, 1};

}  // namespace

QRect CentredRect(const QRect& around, QSize size) {
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(around.center());
  return rect;
}

WindowAnimation::WindowAnimation(QWidget* window)
    : QObject(window), window_(window), animation_(new QPropertyAnimation(window, "geometry", this)) {
  animation_->setEasingCurve(QEasingCurve::OutCubic);
}

void WindowAnimation::SetDurations(int openingMs, int closingMs) {
  openingMs_ = std::max(0, openingMs);
  closingMs_ = std::max(0, closingMs);
}

bool WindowAnimation::running() const {
  return animation_->state() == QAbstractAnimation::Running;
}

void WindowAnimation::Stop() {
  animation_->stop();
  animation_->disconnect(this);
}

void WindowAnimation::Open(QSize size) {
  QScreen* screen = window_->screen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
  opened_ = CentredRect(area, size.boundedTo(area.size()));
  Run(CentredRect(opened_, kPointSize), opened_, openingMs_, {});
}

void WindowAnimation::Close(std::function<void()> finished) {
  const QRect from = window_->geometry();
  Run(from, CentredRect(from, kPointSize), closingMs_, std::move(finished));
}

void WindowAnimation::Run(const QRect& from, const QRect& to, int durationMs,
                          std::function<void()> finished) {
  Stop();
  if (!minimumLifted_) {
    savedMinimum_ = window_->minimumSize();
    minimumLifted_ = true;
  }
  window_->setMinimumSize(kPointSize);
  // Opening puts the minimum back at the end; closing leaves it, so the shrunken frame does not
  // spring back to its minimum just before it goes.
  const bool opening = !window_->isVisible();
  if (durationMs == 0) {
    window_->setGeometry(to);
    if (opening) {
      window_->show();
      RestoreMinimumSize();
    }
    if (finished) finished();
    return;
  }
  window_->setGeometry(from);
  if (opening) window_->show();
  animation_->setDuration(durationMs);
  animation_->setStartValue(from);
  animation_->setEndValue(to);
  connect(animation_, &QAbstractAnimation::finished, this, [this, opening, finished = std::move(finished)] {
    if (opening) RestoreMinimumSize();
    if (finished) finished();
  });
  animation_->start();
}

void WindowAnimation::RestoreMinimumSize() {
  if (!minimumLifted_) return;
  minimumLifted_ = false;
  window_->setMinimumSize(savedMinimum_);
}

}  // namespace tavir
