#include "console/ui/main/frame_pacer.h"

#include <QTimer>

namespace tavir {

FramePacer::FramePacer(std::function<void()> show, QObject* parent) : QObject(parent), show_(std::move(show)) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(kDefaultPeriodMs);
  connect(timer_, &QTimer::timeout, this, [this] { EndPeriod(); });
}

void FramePacer::Request() {
  if (timer_->isActive()) {
    owed_ = true;
    return;
  }
  ShowAndStartPeriod();
}

void FramePacer::EndPeriod() {
  timer_->stop();
  if (!owed_) return;
  ShowAndStartPeriod();
}

void FramePacer::ShowAndStartPeriod() {
  owed_ = false;
  timer_->start();
  show_();
}

void FramePacer::SetPeriodMs(int ms) {
  timer_->setInterval(ms);
}

bool FramePacer::periodRunning() const {
  return timer_->isActive();
}

}  // namespace tavir
